// The shared Yes/No question dialog: a message balloon with the question over a choice list.
#include "dollmake/costume/yes_no_dialog.h"

#include <cstdint>
#include <memory>
#include <string>

#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

// The flags overlap: after the deciding frame both open and answered are set, until
// isYesNoDialogAnswered closes the dialog and leaves answered alone.
struct YesNoDialog {
    Balloon balloon;
    BalloonSelect select{2};
    std::string text;
    bool open = false;
    bool answered = false;
    bool answeredYes = false;
};

// The holder is empty until showYesNoDialog fills it, so the other functions test for null.
std::unique_ptr<YesNoDialog>& yesNoInstance() {
    // Not destroyed at exit: the balloon's layout lives on the engine's heaps, which are gone by
    // then. destroyYesNoDialog frees the dialog.
    static auto* dialog = new std::unique_ptr<YesNoDialog>();
    return *dialog;
}

// Leaves the text and the answer alone, so both can still be read after closing.
void yesNoClose(YesNoDialog& dialog) {
    dialog.open = false;
    dialog.select.setActive(false);
    dialog.balloon.setState(Balloon::STATE_IDLE);
}

}  // namespace

void showYesNoDialog(const char* text) {
    std::unique_ptr<YesNoDialog>& dialog = yesNoInstance();
    if (!dialog) dialog = std::make_unique<YesNoDialog>();
    // A std::string must not be built from null, so a null question becomes an empty one.
    dialog->text = text ? text : "";
    dialog->answered = false;
    dialog->answeredYes = false;

    BalloonMessage page;
    page.text = dialog->text;
    dialog->balloon.reset();
    dialog->balloon.setMessages(page, true);
    // The list takes the decide button, not the balloon.
    dialog->balloon.setInputEnabled(false);
    dialog->balloon.showPage(0, true);

    // The list is reused between questions; the reset takes it out of the decided state the last
    // answer left, which updateYesNoDialog would otherwise read as a new answer.
    dialog->select.resetState();
    dialog->select.setOptionList(getBalloonSelectGroup(0), "Select", true);
    dialog->select.setCancelButton(true, "Return");
    dialog->select.setActive(true);
    dialog->open = true;
}

void updateYesNoDialog(float dt) {
    YesNoDialog* dialog = yesNoInstance().get();
    // An answered dialog takes no more input even while still open, so a later press cannot change
    // the answer before it is polled.
    if (dialog == nullptr || !dialog->open || dialog->answered) return;
    dialog->balloon.updateInput();
    dialog->select.updateInput(dt);
    dialog->balloon.update(dt);
    dialog->select.update(dt);
    if (dialog->select.getState() != BalloonSelect::STATE_DECIDED) return;
    dialog->answered = true;
    // A cancel can come with the cursor still on option 0, "Yes", so the cursor alone does not
    // decide.
    dialog->answeredYes = !dialog->select.wasCancelled() && dialog->select.getCursor() == 0;
}

void drawYesNoDialog() {
    YesNoDialog* dialog = yesNoInstance().get();
    if (dialog == nullptr || !dialog->open) return;
    dialog->balloon.draw();
    dialog->select.draw();
}

bool isYesNoDialogAnswered() {
    YesNoDialog* dialog = yesNoInstance().get();
    if (dialog == nullptr || !dialog->answered) return false;
    // The first true answer closes the dialog; later calls still return true until the next
    // question.
    if (dialog->open) yesNoClose(*dialog);
    return true;
}

bool yesNoAnsweredYes() {
    const YesNoDialog* dialog = yesNoInstance().get();
    // Also false while no answer exists, so it means "No" only once isYesNoDialogAnswered is true.
    return dialog != nullptr && dialog->answered && dialog->answeredYes;
}

bool isYesNoDialogOpen() {
    const YesNoDialog* dialog = yesNoInstance().get();
    return dialog != nullptr && dialog->open;
}

const char* yesNoDialogText() {
    const YesNoDialog* dialog = yesNoInstance().get();
    // The pointer leads into the dialog's own string: the next show or a destroy can invalidate
    // it.
    return dialog != nullptr ? dialog->text.c_str() : "";
}

BalloonSelect* yesNoDialogSelect() {
    YesNoDialog* dialog = yesNoInstance().get();
    return dialog != nullptr ? &dialog->select : nullptr;
}

void destroyYesNoDialog() { yesNoInstance().reset(); }
