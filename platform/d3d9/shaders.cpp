// Vertex declarations, shaders and shader constant tables of the Direct3D 9 stand-in.
#include <atomic>

#include "platform/d3d9/device_state.h"

namespace d3d9 {

namespace {
constexpr std::size_t kMaxDeclElements = 64;
constexpr std::size_t kMaxShaderTokens = 65536;
constexpr DWORD kEndToken = 0x0000FFFFu;

std::atomic<unsigned> constantTableFailures{0};

// Copies shader code from its version token to its end token; empty when malformed or when the
// version token is not of the wanted kind (0xFFFE vertex, 0xFFFF pixel; 0 takes either).
platform::CrtVector<DWORD> readShader(const DWORD* code, DWORD kind) {
    platform::CrtVector<DWORD> tokens;
    if (!code) return tokens;
    DWORD version = code[0] >> 16;
    if (version != 0xFFFEu && version != 0xFFFFu) return tokens;
    if (kind != 0 && version != kind) return tokens;
    for (std::size_t i = 0; i < kMaxShaderTokens; ++i) {
        tokens.push_back(code[i]);
        if (i > 0 && code[i] == kEndToken) return tokens;
    }
    tokens.clear();
    return tokens;
}
}  // namespace

void failNextConstantTable(unsigned times) { constantTableFailures = times; }

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) {
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    if (!elements) return D3DERR_INVALIDCALL;
    platform::CrtVector<D3DVERTEXELEMENT9> list;
    for (std::size_t i = 0;; ++i) {
        if (i > kMaxDeclElements) return D3DERR_INVALIDCALL;
        list.push_back(elements[i]);
        if (elements[i].Stream == 0xFF) break;
        if (elements[i].Type >= D3DDECLTYPE_UNUSED || elements[i].Stream >= kMaxStages)
            return D3DERR_INVALIDCALL;
    }
    log("CreateVertexDeclaration(%zu)", list.size() - 1);
    if (HRESULT hr = state_->script->take(Op::CreateDeclaration); FAILED(hr)) return hr;
    return created([&] { *declaration = new IDirect3DVertexDeclaration9(std::move(list)); });
}

HRESULT IDirect3DDevice9::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    platform::CrtVector<DWORD> tokens = readShader(code, 0xFFFEu);
    log("CreateVertexShader(%zu)", tokens.size());
    if (tokens.empty()) return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateShader); FAILED(hr)) return hr;
    return created([&] { *shader = new IDirect3DVertexShader9(std::move(tokens)); });
}

HRESULT IDirect3DDevice9::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) {
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    platform::CrtVector<DWORD> tokens = readShader(code, 0xFFFFu);
    log("CreatePixelShader(%zu)", tokens.size());
    if (tokens.empty()) return D3DERR_INVALIDCALL;
    if (HRESULT hr = state_->script->take(Op::CreateShader); FAILED(hr)) return hr;
    return created([&] { *shader = new IDirect3DPixelShader9(std::move(tokens)); });
}

HRESULT D3DXGetShaderConstantTable(const DWORD* code, ID3DXConstantTable** table) {
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    platform::CrtVector<DWORD> tokens = readShader(code, 0);
    if (tokens.empty()) return D3DERR_INVALIDCALL;
    unsigned n = constantTableFailures.load();
    while (n > 0 && !constantTableFailures.compare_exchange_weak(n, n - 1)) {
    }
    if (n > 0) return D3DERR_INVALIDCALL;
    return created([&] { *table = new ID3DXConstantTable(std::move(tokens)); });
}

}  // namespace d3d9
