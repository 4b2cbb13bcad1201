// The glyph tables the font manager reads: the generated ones unless a test installed others.
#include "ui/text/font_tables.h"

#include <atomic>

namespace vantor {
namespace {
std::atomic<const JFontTables*> g_fontTablesInstalled{nullptr};
}  // namespace

void setFontTables(const JFontTables* tables) { g_fontTablesInstalled.store(tables); }

const JFontTables& fontTables() {
    const JFontTables* installed = g_fontTablesInstalled.load();
    return installed ? *installed : generatedFontTables();
}

}  // namespace vantor
