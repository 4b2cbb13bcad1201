// Local game modes: small steps (a balloon, a choice list, a yes/no question) run on a stack
// inside one game mode.
//
// Every local mode comes from vantor::newObject and is deleted with vantor::deleteObject. A mode
// owns its successor until takeSuccessor hands it over; a successor never handed over is deleted
// with the mode, without telling the parent. Deleting a mode tells its parent (onChildClosed)
// unless the parent was cleared first. LocalGameModeManager owns the modes on its stack and
// deletes them. The common modes own their balloon and choice list; their operations do nothing
// while those are absent (not opened, or out of memory). Threading: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "app/memory/std_allocator.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/balloon/balloon.h"

class LocalGameModeBase {
public:
    explicit LocalGameModeBase(LocalGameModeBase* parent) : m_parent(parent) {}
    LocalGameModeBase(const LocalGameModeBase&) = delete;
    LocalGameModeBase& operator=(const LocalGameModeBase&) = delete;

    virtual ~LocalGameModeBase();
    virtual void open() {}
    virtual void close() {}
    virtual bool handleInput(float dt);
    virtual bool update(float dt);
    virtual bool draw();
    // A new local mode to push over this one, or null.
    virtual LocalGameModeBase* takeNext();
    // Hands over the mode that replaces this one, or null.
    virtual LocalGameModeBase* takeSuccessor();
    virtual void onChildClosed() {}
    virtual bool isFinished() const;
    virtual void finish();
    // next takes over this mode's parent; this mode owns next until it hands it over.
    virtual void setSuccessor(LocalGameModeBase* next);
    virtual void* getOwnerValue();

    LocalGameModeBase* getParent() const { return m_parent; }
    // With no parent the destructor tells nobody.
    void clearParent() { m_parent = nullptr; }

protected:
    // Gives up the successor (null when none).
    LocalGameModeBase* releaseSuccessor();

    bool m_finished = false;

private:
    LocalGameModeBase* m_parent;
    LocalGameModeBase* m_successor = nullptr;
};

// A stack of local modes, newest on top; itself a local mode, so managers nest.
class LocalGameModeManager : public LocalGameModeBase {
public:
    explicit LocalGameModeManager(LocalGameModeBase* parent) : LocalGameModeBase(parent) {}
    ~LocalGameModeManager() override;

    void close() override { clear(); }
    bool handleInput(float dt) override { return forwardTop(dt); }
    bool update(float dt) override;
    bool draw() override { return drawAll(); }

    // Deletes every local mode, newest first.
    void clear();
    // The top mode's handleInput; false when the stack is empty.
    bool forwardTop(float dt);
    // Draws oldest first; true.
    bool drawAll();

    // Puts an opened local mode on top; the manager owns it from now on. Null is ignored.
    void push(LocalGameModeBase* mode);
    LocalGameModeBase* top() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    std::size_t size() const { return m_stack.size(); }

private:
    std::deque<LocalGameModeBase*, vantor::StdAllocator<LocalGameModeBase*>> m_stack;
};

// A message balloon; finishes (handing over its successor) once the balloon is idle.
class LocalGameModeCommonBalloon : public LocalGameModeBase {
public:
    explicit LocalGameModeCommonBalloon(LocalGameModeBase* parent) : LocalGameModeBase(parent) {}
    ~LocalGameModeCommonBalloon() override;

    void open() override;
    void close() override { deleteBalloon(); }
    bool handleInput(float dt) override;
    bool update(float dt) override;
    bool draw() override;
    LocalGameModeBase* takeSuccessor() override;

    virtual void showText(const char* text);
    virtual void showMessages(const std::vector<BalloonMessage>& pages);
    virtual void showMessage(const BalloonMessage& page);

    // Opens and shows system message number index (nothing shown when there is none).
    void openSystemMessage(std::int32_t index);

    Balloon* getBalloon() const { return m_balloon; }

protected:
    void deleteBalloon();

    Balloon* m_balloon = nullptr;
};

// A choice list; reports its result through the hooks.
class LocalGameModeCommonBalloonSelect : public LocalGameModeBase {
public:
    explicit LocalGameModeCommonBalloonSelect(LocalGameModeBase* parent)
        : LocalGameModeBase(parent) {}
    ~LocalGameModeCommonBalloonSelect() override;

    void open() override;
    void close() override;
    bool handleInput(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    // list: null-terminated texts.
    virtual void setOptions(const char* const* list, const char* title);
    virtual void onOtherResult(std::int32_t /*value*/) {}
    virtual void onDecided(std::int32_t /*value*/) {}
    virtual void onCancelled() {}

    BalloonSelect* getSelect() const { return m_select; }

protected:
    BalloonSelect* m_select = nullptr;
};

// A balloon with a Yes/No choice list under it.
class LocalGameModeCommonYesNoSelectMessage : public LocalGameModeCommonBalloon {
public:
    explicit LocalGameModeCommonYesNoSelectMessage(LocalGameModeBase* parent)
        : LocalGameModeCommonBalloon(parent) {}
    ~LocalGameModeCommonYesNoSelectMessage() override;

    void open() override;
    void close() override;
    bool handleInput(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    // Shows system message number index as the question.
    virtual void openSystemMessageQuestion(std::int32_t index);
    virtual void onDecided(std::int32_t /*value*/) {}
    virtual void onCancelled() {}

    // Moves the cursor to "No".
    void selectSecondOption();

    BalloonSelect* getSelect() const { return m_select; }

protected:
    BalloonSelect* m_select = nullptr;

private:
    void setUpChoiceList();
};
