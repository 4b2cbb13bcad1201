// Tests of the DirectInput keyboard: creation, polls, key repeat, key codes and characters.
#include <gtest/gtest.h>

#include <vector>

#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"

namespace mgfx {
namespace {

using namespace dinput;

// Scripts key transitions on a simulated keyboard, polls the real keyboard class and checks what
// that poll left behind: the event queue, the per-key counts, the last key, the lock toggles and
// the modifier bits. The fixture opens DirectInput first, lists the keyboards made through its
// helpers and releases them before the DirectInput object, after which it expects no open keyboard
// or device. The simulated hardware is static state shared by the tests, so it is reset at both
// ends of a test and whenever a test asks for a fresh keyboard. Key changes take effect on the
// next poll, so several changes made between two polls reach the keyboard together, in order.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Hardware::reset();
        void* out = nullptr;
        // A failed assertion leaves SetUp early with directInput still null, which is why TearDown
        // tests it before releasing.
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr),
            DI_OK);
        directInput = static_cast<IDirectInput8A*>(out);
        param = {nullptr, directInput, 6};
    }
    void TearDown() override {
        // The fixture holds the one reference to each listed keyboard, so this release must bring
        // the count to 0. Anything else means a test or the keyboard itself kept a reference.
        for (CDX9StandardKeyboard* k : keyboards) EXPECT_EQ(k->release(), 0);
        if (directInput != nullptr) directInput->Release();
        // These counts mean something only after the releases above; checked earlier, they would
        // include keyboards still in the list.
        EXPECT_EQ(getOpenKeyboardCount(), 0u);
        EXPECT_EQ(Hardware::openDevices(), 0);
        Hardware::reset();
    }
    // Failed creations come back as null and are not listed, so tests can check refusals without
    // upsetting TearDown. The list stays in creation order, and tests index it on that basis.
    CDX9StandardKeyboard* create(std::uint32_t locks = 0) {
        CDX9StandardKeyboard* k = createStandardKeyboard(locks, &param);
        if (k != nullptr) keyboards.push_back(k);
        return k;
    }
    // Takes the keyboard off the list before releasing it, or TearDown would release it a second
    // time. The pointer is passed by value, so drop(keyboards[3]) still works after the erase
    // shifts the list.
    void drop(CDX9StandardKeyboard* k) {
        std::erase(keyboards, k);
        k->release();
    }
    // A fresh keyboard of the given subtype on its own hardware.
    CDX9StandardKeyboard* fresh(BYTE subtype = DI8DEVTYPEKEYBOARD_PCENH, std::uint32_t locks = 0) {
        // Open keyboards go before the reset, so none is left holding a device of the hardware
        // being wiped.
        for (CDX9StandardKeyboard* k : keyboards) k->release();
        keyboards.clear();
        Hardware::reset();
        // Kept in the fixture so that later key changes, unplugging and acquisition checks address
        // the keyboard just created.
        device = Hardware::addKeyboard(subtype);
        return create(locks);
    }
    // Both transitions are queued before the next poll, so a single poll sees the key go down and
    // up again.
    void tap(DWORD dik) {
        Hardware::keyDown(device, dik);
        Hardware::keyUp(device, dik);
    }

    // Built with the fixture before SetUp and destroyed after TearDown, so keyboards are created
    // and released while it exists.
    z64test::BareSystem system;
    IDirectInput8A* directInput = nullptr;
    S_DX9_INPUT_CREATE_PARAM param{};
    std::vector<CDX9StandardKeyboard*> keyboards;
    // Hardware index set by fresh(); it stays -1 in tests that add their own hardware and must not
    // be used there.
    int device = -1;
};

// Opens keyboards until the registry refuses, then frees one in the middle to see which slot and
// which hardware device the next creation takes.
TEST_F(KeyboardTest, CreationAndRegistry) {
    for (int i = 0; i < 17; ++i) {
        // Device 1 alone has the Japanese layout, so the layout kind of the second keyboard shows
        // that it was opened on the second device.
        Hardware::addKeyboard(i == 1 ? DI8DEVTYPEKEYBOARD_JAPAN106 : DI8DEVTYPEKEYBOARD_PCENH);
    }
    CDX9StandardKeyboard* first = create(KEY_LOCK_CAPS);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(first->getSlot(), 0);
    EXPECT_EQ(first->getLayoutKind(), DI8DEVTYPEKEYBOARD_PCENH);
    EXPECT_EQ(first->getLockToggles(), KEY_LOCK_CAPS);
    // This is the buffer that AtMost61PressesPerPoll fills to the last entry.
    EXPECT_EQ(Hardware::bufferSize(0), 62u);
    EXPECT_TRUE(Hardware::isAcquired(0));
    EXPECT_TRUE(first->getInstanceId() == Hardware::instanceOf(0));
    CDX9StandardKeyboard* second = create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getLayoutKind(), DI8DEVTYPEKEYBOARD_JAPAN106);
    EXPECT_EQ(second->getLockToggles(), 0u);
    // Two keyboards are open already, so these 14 bring the total to 16.
    for (int i = 2; i < 16; ++i) ASSERT_NE(create(), nullptr);
    // Hardware device 16 is still free here, so the refusal comes from the limit of 16 open
    // keyboards and not from a lack of devices.
    EXPECT_EQ(create(), nullptr);  // a seventeenth
    EXPECT_EQ(getOpenKeyboardCount(), 16u);

    // Slots were filled in creation order, so list entry 3 is slot 3. Afterwards devices 3 and 16
    // are both free, and the new keyboard must take device 3, the earlier one.
    drop(keyboards[3]);
    CDX9StandardKeyboard* again = create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSlot(), 3);
    EXPECT_TRUE(again->getInstanceId() == Hardware::instanceOf(3));
}

// Makes one set-up step fail at a time and checks that creation returns null with neither an open
// device nor a registry entry left over.
TEST_F(KeyboardTest, SetUpFailureReleasesTheDevice) {
    for (Op op : {Op::SetDataFormat, Op::SetCooperativeLevel, Op::SetProperty}) {
        fresh();
        // The keyboard from fresh() is dropped to leave its hardware present but free. The next
        // creation therefore finds a device and fails at the chosen step, not for want of one.
        drop(keyboards.front());
        Hardware::failNext(op);
        EXPECT_EQ(create(), nullptr) << static_cast<int>(op);
        EXPECT_EQ(Hardware::openDevices(), 0);
        EXPECT_EQ(getOpenKeyboardCount(), 0u);
    }
}

TEST_F(KeyboardTest, PressAndReleaseInOnePollStillQueuesThePress) {
    CDX9StandardKeyboard* k = fresh();
    ASSERT_NE(k, nullptr);
    // The result of poll() tells whether there was key activity. It is not the same as having
    // events: a poll that sees just a release or a modifier returns true with an empty queue.
    EXPECT_FALSE(k->poll());  // nothing happened
    tap(DIK_A);
    EXPECT_TRUE(k->poll());
    // The release in the same poll has already cleared the held count, while the press stays in
    // the queue.
    EXPECT_EQ(k->getKeyCount(0x04), 0);
    ASSERT_EQ(k->getEventCount(), 1u);
    EXPECT_EQ(k->getEventCode(0), 0x04);
    EXPECT_EQ(k->getEventChar(0), 'a');
    // The last key survives a release that shares a poll with its press. Repeats are still ruled
    // out because its count is 0.
    EXPECT_EQ(k->getLastKey(), 0x04);
    // Twenty polls run well past the starting repeat delay of 10, so a wrong repeat would show up.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(k->poll());  // released: no repeat
    EXPECT_EQ(k->getEventCount(), 0u);
}

// The press sets the count to 1 and each later poll adds 1 until it reaches delay + 1, where a
// repeat is queued. The count then falls back by the interval, but not below 1. With 10/2 the
// first repeat comes at poll 10 with count 11, and the count is back at 11 at poll 12. With 10/20
// the floor makes the spacing 10, the delay, instead of 20.
TEST_F(KeyboardTest, HeldKeyRepeats) {
    struct Case {
        std::uint8_t delay, interval;
        std::vector<int> repeats;  // polls after the press that repeat, up to 20
    } const cases[] = {
        {10, 2, {10, 12, 14, 16, 18, 20}},
        {10, 5, {10, 15, 20}},
        {3, 3, {3, 6, 9, 12, 15, 18}},
        {10, 20, {10, 20}},  // a long interval never brings the count back to 0 or 1
        {0, 5, {}},          // no repeat, and the count stays at 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.delay) << "/" << int(c.interval));
        CDX9StandardKeyboard* k = fresh();
        ASSERT_NE(k, nullptr);
        // The 10/2 row skips setRepeat, so it checks the timing a new keyboard starts with.
        if (c.delay != 10 || c.interval != 2) k->setRepeat(c.delay, c.interval);
        Hardware::keyDown(device, DIK_RETURN);
        // The press itself is reported here and is not counted as a repeat; the polls below are
        // numbered from 1 after it.
        ASSERT_TRUE(k->poll());
        EXPECT_EQ(k->getKeyCount(0x28), 1);
        std::vector<int> repeats;
        for (int poll = 1; poll <= 20; ++poll) {
            if (k->poll()) {
                repeats.push_back(poll);
                // A repeat looks like a new press to the reader: one event with the same code and
                // character.
                EXPECT_EQ(k->getEventCount(), 1u);
                EXPECT_EQ(k->getEventCode(0), 0x28);
                EXPECT_EQ(k->getEventChar(0), 10);
                EXPECT_EQ(k->getKeyCount(0x28), c.delay + 1);
            }
            // Checked on quiet polls too. With a delay, the count is 2 after the first poll and
            // does not drop to 1 again while the key is held; with delay 0 it stays at 1.
            EXPECT_EQ(k->getKeyCount(0x28) > 1, c.delay != 0);
        }
        EXPECT_EQ(repeats, c.repeats);
    }
}

// Holds two keys and lets go of the later one, to show that repeating belongs to the last key
// pressed and does not pass to another key still held.
TEST_F(KeyboardTest, ReleaseOnlyPollStopsTheRepeat) {
    CDX9StandardKeyboard* k = fresh();
    ASSERT_NE(k, nullptr);
    k->setRepeat(10, 5);
    Hardware::keyDown(device, DIK_W);
    Hardware::keyDown(device, DIK_D);
    ASSERT_TRUE(k->poll());
    EXPECT_EQ(k->getLastKey(), 0x07);  // D, the last press
    EXPECT_EQ(k->getKeyCount(0x1A), 1);
    EXPECT_EQ(k->getKeyCount(0x07), 1);
    // Three polls stay below the delay of 10, so nothing repeats, but the count of D goes from 1
    // to 4.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(k->poll());
    EXPECT_EQ(k->getKeyCount(0x1A), 1);  // only the last key advances
    EXPECT_EQ(k->getKeyCount(0x07), 4);
    Hardware::keyUp(device, DIK_D);
    EXPECT_TRUE(k->poll());
    // A release counts as activity but queues no event.
    EXPECT_EQ(k->getEventCount(), 0u);
    // With no press in the same poll, releasing the last key resets it to 0, unlike the tap in
    // PressAndReleaseInOnePollStillQueuesThePress.
    EXPECT_EQ(k->getLastKey(), 0);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(k->poll());  // W is held but never repeats
    EXPECT_EQ(k->getKeyCount(0x1A), 1);
}

// Two limits meet here: the device buffer holds 62 changes, and the keyboard queues at most 61
// presses from one poll. The 63 keys therefore lose one to the buffer and one to the queue.
TEST_F(KeyboardTest, AtMost61PressesPerPoll) {
    CDX9StandardKeyboard* k = fresh();
    ASSERT_NE(k, nullptr);
    std::vector<DWORD> keys;
    for (DWORD dik = DIK_1; dik <= DIK_EQUALS; ++dik) keys.push_back(dik);    // 12
    for (DWORD dik = DIK_Q; dik <= DIK_RBRACKET; ++dik) keys.push_back(dik);  // 12
    for (DWORD dik = DIK_A; dik <= DIK_GRAVE; ++dik) keys.push_back(dik);     // 12
    for (DWORD dik = DIK_Z; dik <= DIK_SLASH; ++dik) keys.push_back(dik);     // 10
    for (DWORD dik = DIK_F1; dik <= DIK_F10; ++dik) keys.push_back(dik);      // 10
    // The order matters: 56 keys come before these six, which makes Up the 61st and Down the 62nd.
    for (DWORD dik : {DIK_F11, DIK_F12, DIK_HOME, DIK_END, DIK_UP, DIK_DOWN}) keys.push_back(dik);
    // The positions checked below depend on this total, so a miscounted range stops the test here.
    ASSERT_EQ(keys.size(), 62u);
    keys.push_back(DIK_LEFT);  // beyond the device buffer: dropped there, with an overflow
    for (DWORD dik : keys) Hardware::keyDown(device, dik);
    // The overflow does not make the poll fail; the changes that did fit are still processed.
    EXPECT_TRUE(k->poll());
    EXPECT_EQ(k->getEventCount(), 61u);
    EXPECT_EQ(k->getEventCode(0), 0x1E);
    EXPECT_EQ(k->getEventCode(60), 0x8052);  // Up, the 61st press
    EXPECT_EQ(k->getLastKey(), 0x8052);
    // Counts are looked up without the 0x8000 that the event code of Up carries.
    // KeyCodesAndCharacters passes the full code, so both forms reach the same count.
    EXPECT_EQ(k->getKeyCount(0x52), 1);
    // A press that does not fit the queue is not counted as held either.
    EXPECT_EQ(k->getKeyCount(0x51), 0);  // Down, the 62nd, dropped
}

// Lock toggles, held counts and modifier bits are separate states. The keyboard is kept
// throughout, so the later checks build on the toggles left by the earlier ones.
TEST_F(KeyboardTest, LockTogglesAndModifiers) {
    CDX9StandardKeyboard* k = fresh();
    ASSERT_NE(k, nullptr);
    // Num Lock parity: keypad digits lose their characters after an odd number of presses.
    for (int presses = 0; presses < 4; ++presses) {
        tap(DIK_NUMPAD5);
        ASSERT_TRUE(k->poll());
        ASSERT_EQ(k->getEventCount(), 1u);
        // The loop variable is the number of Num Lock taps made before this round, so round 0
        // starts with Num Lock off in the toggles.
        const bool odd = presses % 2 == 1;
        // The same key gets 0x8000 added to its code when it yields no character: 0x5D with '5'
        // becomes 0x805D with 0.
        EXPECT_EQ(k->getEventCode(0), odd ? 0x805D : 0x5D) << presses;
        EXPECT_EQ(k->getEventChar(0), odd ? 0 : '5') << presses;
        tap(DIK_NUMLOCK);
        ASSERT_TRUE(k->poll());
        EXPECT_EQ(k->getEventCode(0), 0x8053);
        // This round's own tap has flipped the toggle by now, so an even round ends with it set
        // and an odd one with it clear. Four rounds leave it clear, which the combined check
        // further down relies on.
        EXPECT_EQ(k->getLockToggles() & KEY_LOCK_NUM, odd ? 0u : KEY_LOCK_NUM);
    }
    // Caps Lock flips before the next press of the same poll is converted.
    Hardware::keyDown(device, DIK_CAPITAL);
    // The order is the point of the check: Caps Lock goes down first, so B arrives as a capital
    // although both changes share one poll.
    Hardware::keyDown(device, DIK_B);
    ASSERT_TRUE(k->poll());
    ASSERT_EQ(k->getEventCount(), 2u);
    EXPECT_EQ(k->getEventCode(0), 0x8039);
    EXPECT_EQ(k->getEventChar(1), 'B');
    tap(DIK_SCROLL);
    tap(DIK_INSERT);
    ASSERT_TRUE(k->poll());
    // Each toggle flips on the press, so keys already released in the same poll still count.
    EXPECT_EQ(k->getLockToggles(), KEY_LOCK_CAPS | KEY_LOCK_SCROLL | KEY_LOCK_INSERT);
    EXPECT_EQ(k->getKeyCount(0x39), 1);  // Caps Lock still held
    // Insert was tapped, so it is no longer held although its toggle remains set.
    EXPECT_EQ(k->getKeyCount(0x49), 0);

    // Modifiers set and clear their bits and queue nothing.
    const std::pair<DWORD, std::uint32_t> modifiers[] = {
        {DIK_LCONTROL, 0x01}, {DIK_LSHIFT, 0x02}, {DIK_LMENU, 0x04}, {DIK_LWIN, 0x08},
        {DIK_RCONTROL, 0x10}, {DIK_RSHIFT, 0x20}, {DIK_RMENU, 0x40}, {DIK_RWIN, 0x80}};
    std::uint32_t all = 0;
    for (const auto& [dik, bit] : modifiers) {
        Hardware::keyDown(device, dik);
        all |= bit;
    }
    EXPECT_TRUE(k->poll());
    // The poll reports activity because the modifier bits changed, yet the queue stays empty.
    EXPECT_EQ(k->getEventCount(), 0u);
    EXPECT_EQ(k->getModifiers(), all);
    for (const auto& [dik, bit] : modifiers) {
        // Right Shift, bit 0x20, stays down for the character check that follows.
        if (bit != 0x20) Hardware::keyUp(device, dik);
    }
    Hardware::keyDown(device, DIK_C);  // right Shift with Caps Lock: lower case
    Hardware::keyDown(device, 0x64);   // not a handled key
    EXPECT_TRUE(k->poll());
    EXPECT_EQ(k->getModifiers(), 0x20u);
    ASSERT_EQ(k->getEventCount(), 1u);
    // Caps Lock is still on from the earlier press and Shift reverses it, giving the lower-case
    // letter. The count of 1 also shows that the unhandled key queued nothing.
    EXPECT_EQ(k->getEventChar(0), 'c');
}

// Covers a lost acquisition with the device present, where one poll recovers, and an unplugged
// device, where polls keep failing until it returns.
TEST_F(KeyboardTest, LostAcquisitionReportsNothingAndReacquires) {
    CDX9StandardKeyboard* k = fresh();
    ASSERT_NE(k, nullptr);
    Hardware::loseAcquisition(device);
    EXPECT_FALSE(k->poll());
    EXPECT_EQ(k->getEventCount(), 0u);
    // The poll that fails also reacquires, so input that comes after it is seen by the next poll.
    EXPECT_TRUE(Hardware::isAcquired(device));
    tap(DIK_X);
    EXPECT_TRUE(k->poll());
    EXPECT_EQ(k->getEventCode(0), 0x1B);

    Hardware::unplug(device);
    EXPECT_FALSE(k->poll());
    EXPECT_FALSE(k->poll());
    Hardware::plug(device);
    // Its result is left unchecked because this poll may do no more than reacquire. The tap comes
    // after it so that the press reaches an acquired device.
    k->poll();
    tap(DIK_Y);
    EXPECT_TRUE(k->poll());
    EXPECT_EQ(k->getEventCode(0), 0x1C);
}

// Codes and characters of every key, on both layouts.
TEST_F(KeyboardTest, KeyCodesAndCharacters) {
    constexpr BYTE US = DI8DEVTYPEKEYBOARD_PCENH, JP = DI8DEVTYPEKEYBOARD_JAPAN106;
    constexpr std::uint32_t CAPS = KEY_LOCK_CAPS, NUM = KEY_LOCK_NUM;
    // NONE doubles as the mark for no modifier, tested before a modifier key is sent.
    constexpr DWORD SHIFT = DIK_LSHIFT, NONE = 0;
    struct Case {
        BYTE layout;
        std::uint32_t locks;
        DWORD modifier;
        DWORD dik;
        // Rows with a character have a code without 0x8000, but the reverse does not hold: the Yen
        // key on the US layout gives 0x89 and the Grave key on the Japanese one gives 0x35, both
        // with character 0.
        std::uint16_t code, character;
    } const cases[] = {
        {US, 0, NONE, DIK_ESCAPE, 0x8029, 0},      {US, 0, NONE, DIK_1, 0x1E, '1'},
        {US, 0, NONE, DIK_9, 0x26, '9'},           {US, 0, NONE, DIK_0, 0x27, '0'},
        {US, 0, SHIFT, DIK_1, 0x1E, '!'},          {US, 0, SHIFT, DIK_2, 0x1F, '@'},
        {US, 0, SHIFT, DIK_3, 0x20, '#'},          {US, 0, SHIFT, DIK_4, 0x21, '$'},
        {US, 0, SHIFT, DIK_5, 0x22, '%'},          {US, 0, SHIFT, DIK_6, 0x23, '^'},
        {US, 0, SHIFT, DIK_7, 0x24, '&'},          {US, 0, SHIFT, DIK_8, 0x25, '*'},
        {US, 0, SHIFT, DIK_9, 0x26, '('},          {US, 0, SHIFT, DIK_0, 0x27, ')'},
        {US, 0, NONE, DIK_MINUS, 0x2D, '-'},       {US, 0, SHIFT, DIK_MINUS, 0x2D, '_'},
        {US, 0, NONE, DIK_EQUALS, 0x2E, '='},      {US, 0, SHIFT, DIK_EQUALS, 0x2E, '+'},
        {US, 0, NONE, DIK_CIRCUMFLEX, 0x2E, '='},  {US, 0, NONE, DIK_BACK, 0x2A, 8},
        {US, 0, NONE, DIK_TAB, 0x2B, 9},           {US, 0, NONE, DIK_RETURN, 0x28, 10},
        {US, 0, NONE, DIK_SPACE, 0x2C, 32},        {US, 0, NONE, DIK_A, 0x04, 'a'},
        {US, 0, SHIFT, DIK_A, 0x04, 'A'},          {US, CAPS, NONE, DIK_A, 0x04, 'A'},
        {US, CAPS, SHIFT, DIK_A, 0x04, 'a'},       {US, 0, NONE, DIK_Q, 0x14, 'q'},
        {US, 0, NONE, DIK_M, 0x10, 'm'},           {US, 0, DIK_RSHIFT, DIK_Z, 0x1D, 'Z'},
        {US, 0, DIK_LCONTROL, DIK_Z, 0x1D, 'z'},   {US, 0, NONE, DIK_LBRACKET, 0x2F, '['},
        {US, 0, SHIFT, DIK_LBRACKET, 0x2F, '{'},   {US, 0, NONE, DIK_RBRACKET, 0x30, ']'},
        {US, 0, SHIFT, DIK_RBRACKET, 0x30, '}'},   {US, 0, NONE, DIK_SEMICOLON, 0x33, ';'},
        {US, 0, SHIFT, DIK_SEMICOLON, 0x33, ':'},  {US, 0, NONE, DIK_APOSTROPHE, 0x34, '\''},
        {US, 0, SHIFT, DIK_APOSTROPHE, 0x34, '"'}, {US, 0, NONE, DIK_COLON, 0x34, '\''},
        {US, 0, NONE, DIK_GRAVE, 0x35, '`'},       {US, 0, SHIFT, DIK_GRAVE, 0x35, '~'},
        {US, 0, NONE, DIK_BACKSLASH, 0x31, '\\'},  {US, 0, SHIFT, DIK_BACKSLASH, 0x31, '|'},
        {US, 0, NONE, DIK_COMMA, 0x36, ','},       {US, 0, SHIFT, DIK_COMMA, 0x36, '<'},
        {US, 0, NONE, DIK_PERIOD, 0x37, '.'},      {US, 0, SHIFT, DIK_PERIOD, 0x37, '>'},
        {US, 0, NONE, DIK_SLASH, 0x38, '/'},       {US, 0, SHIFT, DIK_SLASH, 0x38, '?'},
        {US, 0, NONE, DIK_AT, 0x2F, '['},          {US, 0, NONE, DIK_YEN, 0x89, 0},
        {US, 0, NONE, DIK_MULTIPLY, 0x55, '*'},    {US, 0, NONE, DIK_SUBTRACT, 0x56, '-'},
        {US, 0, NONE, DIK_ADD, 0x57, '+'},         {US, 0, NONE, DIK_DIVIDE, 0x54, '/'},
        {US, 0, NONE, DIK_NUMPADENTER, 0x58, 10},  {US, 0, NONE, DIK_NUMPAD1, 0x59, '1'},
        {US, 0, NONE, DIK_NUMPAD4, 0x5C, '4'},     {US, 0, SHIFT, DIK_NUMPAD7, 0x5F, '7'},
        {US, 0, NONE, DIK_NUMPAD9, 0x61, '9'},     {US, 0, NONE, DIK_NUMPAD0, 0x62, '0'},
        {US, 0, NONE, DIK_DECIMAL, 0x63, '.'},     {US, NUM, NONE, DIK_NUMPAD1, 0x8059, 0},
        {US, NUM, NONE, DIK_NUMPAD0, 0x8062, 0},   {US, NUM, NONE, DIK_DECIMAL, 0x8063, 0},
        {US, NUM, NONE, DIK_MULTIPLY, 0x55, '*'},  {US, NUM, NONE, DIK_NUMPADENTER, 0x58, 10},
        {US, 0, NONE, DIK_CAPITAL, 0x8039, 0},     {US, 0, NONE, DIK_NUMLOCK, 0x8053, 0},
        {US, 0, NONE, DIK_SCROLL, 0x8047, 0},      {US, 0, NONE, DIK_F1, 0x803A, 0},
        {US, 0, NONE, DIK_F10, 0x8043, 0},         {US, 0, NONE, DIK_F11, 0x8044, 0},
        {US, 0, NONE, DIK_F12, 0x8045, 0},         {US, 0, NONE, DIK_SYSRQ, 0x8046, 0},
        {US, 0, NONE, DIK_PAUSE, 0x8048, 0},       {US, 0, NONE, DIK_INSERT, 0x8049, 0},
        {US, 0, NONE, DIK_HOME, 0x804A, 0},        {US, 0, NONE, DIK_PRIOR, 0x804B, 0},
        {US, 0, NONE, DIK_DELETE, 0x804C, 0},      {US, 0, NONE, DIK_END, 0x804D, 0},
        {US, 0, NONE, DIK_NEXT, 0x804E, 0},        {US, 0, NONE, DIK_RIGHT, 0x804F, 0},
        {US, 0, NONE, DIK_LEFT, 0x8050, 0},        {US, 0, NONE, DIK_DOWN, 0x8051, 0},
        {US, 0, NONE, DIK_UP, 0x8052, 0},          {US, 0, NONE, DIK_APPS, 0x8065, 0},
        {US, 0, NONE, DIK_KANA, 0x8088, 0},        {US, 0, NONE, DIK_CONVERT, 0x808A, 0},
        {US, 0, NONE, DIK_NOCONVERT, 0x808B, 0},   {US, 0, NONE, DIK_KANJI, 0x8035, 0},
        {JP, 0, NONE, DIK_1, 0x1E, '1'},           {JP, 0, SHIFT, DIK_1, 0x1E, '!'},
        {JP, 0, SHIFT, DIK_2, 0x1F, '"'},          {JP, 0, SHIFT, DIK_3, 0x20, '#'},
        {JP, 0, SHIFT, DIK_4, 0x21, '$'},          {JP, 0, SHIFT, DIK_5, 0x22, '%'},
        {JP, 0, SHIFT, DIK_6, 0x23, '&'},          {JP, 0, SHIFT, DIK_7, 0x24, '\''},
        {JP, 0, SHIFT, DIK_8, 0x25, '('},          {JP, 0, SHIFT, DIK_9, 0x26, ')'},
        {JP, 0, NONE, DIK_0, 0x8027, 0},           {JP, 0, SHIFT, DIK_0, 0x8027, 0},
        {JP, 0, NONE, DIK_MINUS, 0x2D, '-'},       {JP, 0, SHIFT, DIK_MINUS, 0x2D, '='},
        {JP, 0, NONE, DIK_CIRCUMFLEX, 0x2E, '^'},  {JP, 0, SHIFT, DIK_CIRCUMFLEX, 0x2E, '~'},
        {JP, 0, NONE, DIK_AT, 0x2F, '@'},          {JP, 0, SHIFT, DIK_AT, 0x2F, '`'},
        {JP, 0, NONE, DIK_LBRACKET, 0x30, '['},    {JP, 0, SHIFT, DIK_LBRACKET, 0x30, '{'},
        {JP, 0, NONE, DIK_RBRACKET, 0x32, ']'},    {JP, 0, SHIFT, DIK_RBRACKET, 0x32, '}'},
        {JP, 0, NONE, DIK_SEMICOLON, 0x33, ';'},   {JP, 0, SHIFT, DIK_SEMICOLON, 0x33, '+'},
        {JP, 0, NONE, DIK_COLON, 0x34, ':'},       {JP, 0, SHIFT, DIK_COLON, 0x34, '*'},
        {JP, 0, NONE, DIK_GRAVE, 0x35, 0},         {JP, 0, NONE, DIK_BACKSLASH, 0x87, '\\'},
        {JP, 0, SHIFT, DIK_BACKSLASH, 0x87, '|'},  {JP, 0, NONE, DIK_YEN, 0x89, '\\'},
        {JP, 0, SHIFT, DIK_YEN, 0x89, '_'},        {JP, 0, SHIFT, DIK_COMMA, 0x36, '<'},
        {JP, 0, SHIFT, DIK_SLASH, 0x38, '?'},      {JP, CAPS, NONE, DIK_K, 0x0E, 'K'},
        {JP, NUM, NONE, DIK_NUMPAD5, 0x805D, 0},   {JP, 0, NONE, DIK_KANJI, 0x8035, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.layout == JP ? "JP" : "US") << " locks " << c.locks << " modifier "
                     << c.modifier << " dik 0x" << std::hex << c.dik);
        // A new keyboard per row keeps held keys and toggles from leaking between rows. Locks are
        // given at creation because tapping the lock keys would queue events of their own.
        CDX9StandardKeyboard* k = fresh(c.layout, c.locks);
        ASSERT_NE(k, nullptr);
        // The modifier goes down before the key within the same poll, so it is in force when the
        // key is converted.
        if (c.modifier != NONE) Hardware::keyDown(device, c.modifier);
        Hardware::keyDown(device, c.dik);
        ASSERT_TRUE(k->poll());
        // Exactly one event also proves that the modifier queued nothing.
        ASSERT_EQ(k->getEventCount(), 1u);
        EXPECT_EQ(k->getEventCode(0), c.code);
        EXPECT_EQ(k->getEventChar(0), c.character);
        EXPECT_EQ(k->getKeyCount(c.code), 1);
    }
}

}  // namespace
}  // namespace mgfx
