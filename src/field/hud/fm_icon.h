// The icons that float over the field: FMIconEmotion (a balloon, a mark or a double balloon over
// a character, an enemy or, as the prompt, the player) and FMIconGimmick (a blinking balloon over
// a gimmick). Each clones one template of the HUD's first layout and is placed every frame at its
// owner's projected position by the HUD manager. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/util_blink.h"
#include "field/hud/fm_advertise.h"
#include "gfx/model/gfx_math.h"

class FMICharacter;

class FMIconEmotion : public FMAdvertise {
public:
    explicit FMIconEmotion(vantor::UIDataBase* layout);
    ~FMIconEmotion() override;

    // Rule A on the clone.
    void setEnabled(bool on, bool force) override;
    using FMIElement::setEnabled;

    // -1 removes the clone (the element stays).
    void setEmotion(std::int32_t type, FMICharacter* owner);
    // Either -1 removes the clone.
    void setDoubleBalloon(std::int32_t first, std::int32_t second);
    void place(const Vector4& screen);
    // Colour components 0..1.
    void setColor(const Vector4& colour);
    bool updateVisibility(float dt);

    vantor::UINode* iconNode() const { return m_iconNode; }
    FMICharacter* owner() const { return m_owner; }

private:
    // The template's clone under the parent, kept when one of that name is shown already.
    void cloneTemplate(const char* name);
    void removeIcon();

    vantor::UINode* m_iconNode = nullptr;
    FMICharacter* m_owner = nullptr;
};

class FMIconGimmick : public FMAdvertise {
public:
    explicit FMIconGimmick(vantor::UIDataBase* layout);
    ~FMIconGimmick() override;

    // Rule A on the clone.
    void setEnabled(bool on, bool force) override;
    using FMIElement::setEnabled;

    // -1 removes the clone.
    void setKind(std::int32_t kind);
    void place(const Vector4& screen, bool onScreen);
    bool update(float dt);

    vantor::UINode* iconNode() const { return m_iconNode; }
    // The manager's blink operations write these; a constant 1 until a blink starts.
    UtilBlink<float> blink{1.0f, 1.0f, 0.0f, 1.0f, UtilBlink<float>::kDown};
    bool blinking = false;

private:
    void removeIcon();

    vantor::UINode* m_iconNode = nullptr;
    bool m_onScreen = true;
};
