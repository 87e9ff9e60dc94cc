// Motions and motion lists: binary and text records, transitions and look-ups by name.
#include "core/anim/motion.h"

#include "TestFolder.h"
#include "support/CInStreamMemory.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using skeletonwriter::SMotionDesc;
using skeletonwriter::STransitionDesc;
using ::testing::HasSubstr;

namespace {

// A plain list of motions and states, standing in for a skeleton.
class CTestMotionList : public CMotionList {
public:
    // Each motion sits in its own allocation, so references and pointers handed out earlier stay
    // valid when the vector grows. The list owns the motions and destroys them with itself.
    std::vector<std::unique_ptr<SMotion>> motions;

    int32_t getMotionCount() override { return static_cast<int32_t>(motions.size()); }
    SMotion* motion(const int32_t index) override { return motions[static_cast<size_t>(index)].get(); }

    // Builds the motion through the binary reader instead of filling the fields directly, so a
    // description the reader rejects ends the program here. The stream reads from the bytes of the
    // local record, which therefore has to live until loadBinary returns. The new motion's index
    // is the count before the call.
    SMotion& add(const SMotionDesc& desc) {
        const std::vector<uint8_t> record = skeletonwriter::motionRecord(desc);
        CInStreamMemory in(record.data(), static_cast<int32_t>(record.size()));
        motions.push_back(std::make_unique<SMotion>());
        motions.back()->loadBinary(&in);
        return *motions.back();
    }
    void addState(const char* const name) {
        // The copy stops one byte short of the field, leaving the last byte for the terminator.
        // strncpy pads a shorter name with zeros but adds no terminator to one that fills the
        // limit, so such a name relies on the last byte being zero already.
        std::strncpy(stateNames[stateCount], name, kMotionStateNameSize - 1);
        ++stateCount;
    }
};

// The baseline that the damage tests alter one field at a time. Neighbouring fields mostly hold
// different numbers, so a reader that swaps two of them is caught. The second transition carries
// adoptState 9 on purpose, to show how a value other than 0 or 1 is read.
SMotionDesc fullMotion() {
    SMotionDesc m;
    m.name = "Walk";
    m.frameRate = 24.0f;
    m.state = 3;
    m.frameCount = 20;
    m.endFrame = 19;
    m.endTransition = {7, 1, 2, 4.5f, 0.25f, 1};
    m.transitions = {{1, 3, 4, -1.0f, 0.5f, 0}, {2, 6, 5, 2.0f, 0.0f, 9}};
    m.signals = {{3, 100}, {10, 101}, {15, 102}};
    m.phases = {0, 10};
    return m;
}

void loadBinary(SMotion& motion, const std::vector<uint8_t>& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    motion.loadBinary(&in);
}

void loadText(SMotion& motion, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    motion.load(&in);
}

// Shared by the binary and text tests, so both forms have to give the same motion. The ASSERT
// lines guard the array accesses below them, but they only leave this helper: the calling test
// carries on after it returns.
void expectFullMotion(const SMotion& m) {
    EXPECT_STREQ(m.name, "Walk");
    EXPECT_EQ(m.frameRate, 24.0f);
    EXPECT_EQ(m.state, 3);
    EXPECT_EQ(m.frameCount, 20);
    EXPECT_EQ(m.endFrame, 19);
    EXPECT_EQ(m.endTransition.command, 1);
    EXPECT_EQ(m.endTransition.targetMotion, 2);
    EXPECT_EQ(m.endTransition.targetFrame, 4.5f);
    EXPECT_EQ(m.endTransition.duration, 0.25f);
    EXPECT_EQ(m.endTransition.adoptState, 1);
    ASSERT_EQ(m.transitionCount, 2);
    ASSERT_NE(m.transitions, nullptr);
    EXPECT_EQ(m.transitions[0].state, 1);
    EXPECT_EQ(m.transitions[0].command, 3);
    EXPECT_EQ(m.transitions[0].targetMotion, 4);
    EXPECT_EQ(m.transitions[0].targetFrame, -1.0f);
    EXPECT_EQ(m.transitions[0].duration, 0.5f);
    EXPECT_EQ(m.transitions[0].adoptState, 0);
    EXPECT_EQ(m.transitions[1].command, 6);
    EXPECT_EQ(m.transitions[1].adoptState, 1) << "any non-zero integer adopts";
    ASSERT_EQ(m.signalCount, 3);
    EXPECT_EQ(m.signals[1].frame, 10);
    EXPECT_EQ(m.signals[2].signal, 102);
    ASSERT_EQ(m.phaseCount, 2);
    EXPECT_EQ(m.phaseFrames[1], 10);
}

}  // namespace

// The expected record sizes in these tests count 24 bytes for a transition: six fields of 4 bytes
// with no padding. A field added to the struct breaks this check first.
TEST(MotionTest, TheTransitionRecordIs24Bytes) {
    EXPECT_EQ(sizeof(SMotionTransition), 24u);
}

TEST(MotionTest, BinaryRecordReadsEveryField) {
    SMotionDesc desc = fullMotion();
    // Replaces the 9 of the baseline with 1, so the binary case checks a plain flag; turning
    // another non-zero integer into 1 is left to the text test.
    desc.transitions[1].adoptState = 1;
    std::vector<uint8_t> bytes = skeletonwriter::motionRecord(desc);
    // 82 fixed bytes, two transitions, three signals of 8 bytes and two phase frames of 4 bytes:
    // 82 + 48 + 24 + 8 = 162.
    EXPECT_EQ(bytes.size(), 82u + 24u * 2 + 8u * 3 + 4u * 2);
    // The extra byte has to be added before the stream is created, because push_back may move the
    // buffer the stream points into.
    bytes.push_back(0xAB);  // the key tracks follow directly
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SMotion m;
    m.loadBinary(&in);
    expectFullMotion(m);
    EXPECT_EQ(in.getChar(), 0xAB) << "the reader stops at the end of its record";
}

TEST(MotionTest, TextFormReadsEveryField) {
    SMotionDesc desc = fullMotion();
    desc.transitions[1].adoptState = 9;
    SMotion m;
    loadText(m, skeletonwriter::motionText(desc));
    expectFullMotion(m);
}

// A transition count that does not convert is no damage: the motion has no transitions and the
// groups after it are read from their own lines.
TEST(MotionTest, TransitionCountThatDoesNotConvertMeansNone) {
    SMotionDesc desc = fullMotion();
    desc.transitions.clear();
    const std::string text = skeletonwriter::motionText(desc);
    const std::string countLine = "; transitions\n0\n";
    // Without this guard a changed text layout would make find return npos, and the replace below
    // would throw instead of giving a clear failure.
    ASSERT_NE(text.find(countLine), std::string::npos);
    // "n/a 3" holds a valid number later on the line, which shows that the reader does not skip
    // ahead to find one.
    for (const char* const word : {"none", "-", "n/a 3"}) {
        std::string damaged = text;
        damaged.replace(damaged.find(countLine), countLine.size(), "; transitions\n" + std::string(word) + "\n");
        SMotion m;
        loadText(m, damaged);
        EXPECT_EQ(m.transitionCount, 0) << word;
        EXPECT_EQ(m.transitions, nullptr) << word;
        ASSERT_EQ(m.signalCount, 3) << word;
        EXPECT_EQ(m.signals[2].signal, 102) << word;
        ASSERT_EQ(m.phaseCount, 2) << word;
        EXPECT_EQ(m.phaseFrames[1], 10) << word;
    }
}

// With all three groups empty only the fixed part is left: a 30-byte name, four 4-byte values, the
// 24-byte end transition and three 4-byte counts, 30 + 16 + 24 + 12 = 82.
TEST(MotionTest, EmptyMotionReadsFrom82BytesAndKeepsTransitionsNull) {
    SMotionDesc desc;
    const std::vector<uint8_t> bytes = skeletonwriter::motionRecord(desc);
    ASSERT_EQ(bytes.size(), 82u);
    SMotion m;
    loadBinary(m, bytes);
    EXPECT_EQ(m.transitions, nullptr);
    EXPECT_EQ(m.transitionCount, 0);
    EXPECT_EQ(m.signalCount, 0);
    EXPECT_EQ(m.phaseCount, 0);
}

// 30 characters fill the name field of the record completely, so the bytes hold no terminator and
// the loaded motion has to supply it. Without one, the string built from m.name would run on into
// whatever follows.
TEST(MotionTest, A30ByteNameIsTerminated) {
    SMotionDesc desc;
    desc.name = std::string(30, 'n');
    SMotion m;
    loadBinary(m, skeletonwriter::motionRecord(desc));
    EXPECT_EQ(std::string(m.name), std::string(30, 'n'));
}

// After clear the motion is not consistent in itself: frameCount is 0 while endFrame is still 19.
// Code that reuses a cleared motion has to load it again before relying on the timing or the end
// transition.
TEST(MotionTest, ClearResetsCountsAndNameButKeepsTiming) {
    SMotion m;
    loadBinary(m, skeletonwriter::motionRecord(fullMotion()));
    m.clear();
    EXPECT_STREQ(m.name, "");
    EXPECT_EQ(m.frameCount, 0);
    EXPECT_EQ(m.transitionCount, 0);
    EXPECT_EQ(m.transitions, nullptr);
    EXPECT_EQ(m.signalCount, 0);
    EXPECT_EQ(m.phaseCount, 0);
    EXPECT_EQ(m.frameRate, 24.0f);
    EXPECT_EQ(m.state, 3);
    EXPECT_EQ(m.endFrame, 19);
    EXPECT_EQ(m.endTransition.targetMotion, 2);
}

// The second record has no transitions, so a reader that only assigns the array when the count is
// positive would leave the old two behind.
TEST(MotionTest, ReloadingReplacesTheTransitions) {
    SMotion m;
    loadBinary(m, skeletonwriter::motionRecord(fullMotion()));
    loadBinary(m, skeletonwriter::motionRecord(SMotionDesc{}));
    EXPECT_EQ(m.transitions, nullptr);
    EXPECT_EQ(m.signalCount, 0);
}

TEST(MotionDeathTest, DamagedBinaryRecordsAreCorrupt) {
    const DeathTestFolder inFolder;
    struct SCase {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, which keeps the table a
        // simple array.
        void (*damage)(SMotionDesc&);
    };
    // An override writes a count that disagrees with the entries present. The two transition
    // counts are chosen for 32-bit arithmetic: INT32_MIN * 24 wraps to 0 and 0x7FFFFFFF * 24 wraps
    // to -24, so a size check on the wrapped product would let both through. Three phases claim 4
    // bytes more than the record holds.
    const SCase cases[] = {
        {"negative transitions", [](SMotionDesc& m) { m.transitionCountOverride = INT32_MIN; }},
        {"transitions past the end", [](SMotionDesc& m) { m.transitionCountOverride = 0x7FFFFFFF; }},
        {"16 signals", [](SMotionDesc& m) { m.signals.assign(16, {1, 1}); }},
        {"negative signals", [](SMotionDesc& m) { m.signalCountOverride = -1; }},
        {"11 phases", [](SMotionDesc& m) { m.phases.assign(11, 1); }},
        {"phases past the end", [](SMotionDesc& m) { m.phaseCountOverride = 3; }},
        {"frame rate 0", [](SMotionDesc& m) { m.frameRate = 0.0f; }},
        {"frame rate not finite", [](SMotionDesc& m) { m.frameRate = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative frame count", [](SMotionDesc& m) { m.frameCount = -2; }},
    };
    for (const SCase& c : cases) {
        SMotionDesc desc = fullMotion();
        c.damage(desc);
        const std::vector<uint8_t> bytes = skeletonwriter::motionRecord(desc);
        // The statement runs in a child process, so the exit does not end the test run and the
        // next case still executes. The matcher looks at what the child wrote to stderr.
        EXPECT_EXIT(
            {
                SMotion m;
                loadBinary(m, bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr("SMotion 'Walk' corrupt"))
            << c.what;
    }
}

TEST(MotionDeathTest, TruncatedBinaryRecordsAreCorrupt) {
    const DeathTestFolder inFolder;
    const std::vector<uint8_t> whole = skeletonwriter::motionRecord(fullMotion());
    // The cuts fall before the name, one byte short of its end, inside the fixed part, within the
    // groups and one byte before the end. The first two leave no complete name, so only the word
    // "corrupt" is expected in the message.
    for (const size_t size : {size_t{0}, size_t{29}, size_t{40}, size_t{85}, size_t{100}, whole.size() - 1}) {
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EXIT(
            {
                SMotion m;
                loadBinary(m, bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr("corrupt"))
            << size;
    }
}

TEST(MotionDeathTest, DamagedTextIsCorrupt) {
    const DeathTestFolder inFolder;
    const std::string good = skeletonwriter::motionText(fullMotion());
    struct SCase {
        const char* what;
        std::string text;
        const char* message;
    };
    SMotionDesc longName = fullMotion();
    longName.name = std::string(40, 'L');
    SMotionDesc manySignals = fullMotion();
    manySignals.signals.assign(16, {1, 1});
    SMotionDesc manyPhases = fullMotion();
    manyPhases.phases.assign(11, 1);
    SMotionDesc shortSignals = fullMotion();
    // Announces five signals while three lines follow, so the reader runs into the lines of the
    // next group.
    shortSignals.signalCountOverride = 5;
    SMotionDesc manyTransitions = fullMotion();
    manyTransitions.transitionCountOverride = 0x7FFFFFFF;
    std::string badLine = good;
    // The matched text is the end frame, the target motion and the target frame of the end
    // transition, 8 characters long. Only the target motion is made unreadable.
    badLine.replace(badLine.find("19,2,4.5"), 8, "19,x,4.5");
    // The overlong name is matched only up to the opening quote, since its message cannot contain
    // 'Walk'. The last case keeps everything up to and including the line break after the quoted
    // name, so the name is known but nothing follows it.
    const SCase cases[] = {
        {"name too long", skeletonwriter::motionText(longName), "SMotion '"},
        {"16 signals", skeletonwriter::motionText(manySignals), "SMotion 'Walk' corrupt"},
        {"more transitions than lines", skeletonwriter::motionText(manyTransitions), "SMotion 'Walk' corrupt"},
        {"11 phases", skeletonwriter::motionText(manyPhases), "SMotion 'Walk' corrupt"},
        {"signal lines missing", skeletonwriter::motionText(shortSignals), "SMotion 'Walk' corrupt"},
        {"a field that does not convert", badLine, "SMotion 'Walk' corrupt"},
        {"cut after the name", good.substr(0, good.find('\n', good.find('"')) + 1), "SMotion 'Walk' corrupt"},
    };
    for (const SCase& c : cases) {
        EXPECT_EXIT(
            {
                SMotion m;
                loadText(m, c.text);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.what;
    }
}

// The list holds Run at 0 and walk at 1 and 2. The second argument selects what a miss does: 0
// returns -1, while 1 ends the program, as the death test below shows. It has no effect when the
// name is found.
TEST(MotionListTest, FindMotionIgnoresCaseAndTakesTheFirst) {
    CTestMotionList list;
    SMotionDesc a;
    a.name = "Run";
    list.add(a);
    a.name = "walk";
    a.state = 1;
    list.add(a);
    a.state = 2;
    list.add(a);
    EXPECT_EQ(list.findMotion("WALK", 0), 1);
    EXPECT_EQ(list.findMotion("run", 1), 0);
    EXPECT_EQ(list.findMotion("swim", 0), -1);
}

TEST(MotionListTest, FindStateIgnoresCase) {
    CTestMotionList list;
    list.addState("stand");
    list.addState("Fight");
    list.addState("fight");
    EXPECT_EQ(list.findState("FIGHT", 0), 1);
    EXPECT_EQ(list.findState("stand", 1), 0);
    // A state that is merely a prefix of the wanted name does not match; the whole name is
    // compared.
    EXPECT_EQ(list.findState("standing", 0), -1);
    list.clear();
    EXPECT_EQ(list.findState("stand", 0), -1) << "clear empties the state list";
}

TEST(MotionListDeathTest, MissingNamesAreFatalWithTheFlag) {
    const DeathTestFolder inFolder;
    CTestMotionList list;
    // Both lists get one entry, so the look-ups fail after comparing a name and not just because
    // there is nothing to search.
    list.add(SMotionDesc{});
    list.addState("stand");
    EXPECT_EXIT(list.findMotion("swim", 1), ::testing::ExitedWithCode(1),
                HasSubstr("Can't find motion \"swim\" in motion list"));
    EXPECT_EXIT(list.findState("swim", 1), ::testing::ExitedWithCode(1),
                HasSubstr("Can't find state \"swim\" in motion list"));
}

TEST(MotionListTest, ResolveFrameCases) {
    CTestMotionList list;
    SMotionDesc jump;  // 10 frames, last 9
    jump.endTransition = {0, kMotionJump, 1, 2.0f, 0.0f, 0};
    list.add(jump);
    SMotionDesc tween = jump;
    tween.endTransition.command = kMotionTweenMotionToMotion;
    list.add(tween);
    SMotionDesc early = jump;
    // Frame 9.5 in this motion is still held at 9, not at 5: the clamp follows the frame count,
    // and the end frame only decides whether the transition applies.
    early.endFrame = 5;
    list.add(early);
    SMotionDesc chooser = jump;
    // The resolver hands the negative target frame on unchanged, so its caller has to expect a
    // nextFrame of -1.
    chooser.endTransition.targetFrame = -1.0f;
    list.add(chooser);
    struct SCase {
        int32_t motion;
        float frame;
        int32_t outMotion;
        float outFrame;
        int32_t nextMotion;
        float nextFrame;
        float blend;
    };
    const SCase cases[] = {
        {0, -3.0f, 0, 0.0f, 0, 0.0f, 0.0f},  // before the start: frame 0
        {0, 0.0f, 0, 0.0f, 0, 0.0f, 0.0f},
        {0, 4.25f, 0, 4.25f, 0, 4.25f, 0.0f},  // inside: as given
        {0, 9.0f, 0, 9.0f, 1, 2.0f, 0.0f},  // at the last frame: next is the jump target
        {0, 9.5f, 0, 9.0f, 1, 2.0f, 0.5f},  // past it: blend towards the target
        {0, 9.9995f, 1, 2.0f, 1, 2.0f, 0.0f},  // nearly a frame past: the target itself
        {1, 9.5f, 1, 9.0f, 1, 9.0f, 0.0f},  // a tween at the end holds the last frame
        {2, 9.5f, 2, 9.0f, 2, 9.0f, 0.0f},  // end frame before the last: holds too
        {3, 9.5f, 3, 9.0f, 1, -1.0f, 0.5f},  // a chosen frame passes through
    };
    for (const SCase& c : cases) {
        // No row expects -9, so an output that resolveFrame leaves unwritten fails the comparison.
        // Setting the values anew in each pass keeps results of the previous row from hiding that.
        int32_t outMotion = -9;
        float outFrame = -9.0f;
        int32_t nextMotion = -9;
        float nextFrame = -9.0f;
        float blend = -9.0f;
        list.resolveFrame(c.motion, c.frame, outMotion, outFrame, nextMotion, nextFrame, blend);
        EXPECT_EQ(outMotion, c.outMotion) << c.motion << " " << c.frame;
        EXPECT_FLOAT_EQ(outFrame, c.outFrame) << c.motion << " " << c.frame;
        EXPECT_EQ(nextMotion, c.nextMotion) << c.motion << " " << c.frame;
        EXPECT_FLOAT_EQ(nextFrame, c.nextFrame) << c.motion << " " << c.frame;
        EXPECT_NEAR(blend, c.blend, 1e-5f) << c.motion << " " << c.frame;
    }
}
