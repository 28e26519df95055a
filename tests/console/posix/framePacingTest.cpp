/*
 * Tests the pacing that keeps at most one frame in flight on a terminal that answers. Each case
 * runs its events in order against one FramePacing: a frame asks nextFrame what to do at its time,
 * an answer goes to takeAnswer, and a forget to forgetQuestion. describe turns the returned step
 * into text to compare with the expected one. A second test checks answerDueWithin, the wait left
 * for an answer: with nothing asked, within and past the first wait, once answered, after a later
 * question, and on a terminal marked as not asked.
 */
#include "console/terminal/posix/framePacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A run of frames and answers, each at its time: what each frame does, as "send", "ask,
// send" (the question first), "send, ask" or "hold N" (held N more milliseconds at most).
struct Event {
    std::int64_t at;
    const char* what; // "frame", "answer", "forget"
    // Left empty for answers and forgets, which return nothing to check.
    std::string expected = "";
};

std::string describe(const FrameStep& step) {
    // holdFor is the most the frame waits further: at 20, with the question sent at 10, "hold
    // 1990" runs to 2010, when the third case sends.
    if (!step.send) return "hold " + std::to_string(step.holdFor);
    if (step.askBefore) return "ask, send";
    return step.askAfter ? "send, ask" : "send";
}

TEST(FramePacing, KeepsOneFrameInFlightOnATerminalThatAnswers) {
    const struct {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        {"the first question goes before the first frame, and frames go on until it is answered",
         {{0, "frame", "ask, send"}, {10, "frame", "send"}, {20, "frame", "send"}}},
        {"once answered, each frame asks after it and the next waits for the answer",
         {{0, "frame", "ask, send"},
          {5, "answer"},
          {10, "frame", "send, ask"},
          {20, "frame", "hold 1990"},
          {30, "frame", "hold 1980"},
          {40, "answer"},
          {40, "frame", "send, ask"}}},
        {"an answer that never comes holds a frame no longer than the wait for a lost one",
         {{0, "frame", "ask, send"}, {5, "answer"}, {10, "frame", "send, ask"}, {2010, "frame", "send, ask"}}},
        {"a terminal that does not answer within the first wait is not asked again",
         {{0, "frame", "ask, send"},
          {999, "frame", "send"},
          {1000, "frame", "send"},
          {1100, "frame", "send"},
          {1200, "answer"},
          {1300, "frame", "send"}}},
        {"a question that may have been lost (a stop, a resume) holds nothing",
         {{0, "frame", "ask, send"},
          {5, "answer"},
          {10, "frame", "send, ask"},
          {20, "forget"},
          {30, "frame", "send, ask"}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh pacing per case, since each step depends on the state earlier events left.
        FramePacing pacing;
        for (const Event& event : row.events) {
            const std::string what = event.what;
            if (what == "answer") {
                takeAnswer(pacing);
            } else if (what == "forget") {
                forgetQuestion(pacing);
            } else {
                // Only frames return a step; a mismatch prints the frame's time.
                EXPECT_EQ(describe(nextFrame(pacing, event.at)), event.expected) << "at " << event.at;
            }
        }
    }
}

// How long the end waits for an answer: only while a question is out and may still be
// answered.
TEST(FramePacing, AnAnswerIsDueOnlyWhileAQuestionIsOut) {
    FramePacing pacing;
    EXPECT_EQ(answerDueWithin(pacing, 0), 0) << "nothing asked";
    nextFrame(pacing, 0);
    // Asked at 0, so 400 ms of the first wait are gone.
    EXPECT_EQ(answerDueWithin(pacing, 400), firstAnswerMilliseconds - 400);
    EXPECT_EQ(answerDueWithin(pacing, 5000), 0) << "past the first wait";
    takeAnswer(pacing);
    EXPECT_EQ(answerDueWithin(pacing, 500), 0) << "answered";
    nextFrame(pacing, 600);
    // The question sent with the frame at 600 is due within the lost-answer wait, less the 100 ms
    // since.
    EXPECT_EQ(answerDueWithin(pacing, 700), lostAnswerMilliseconds - 100);

    FramePacing silent;
    // Marked as not asked, so nextFrame sends no question and nothing is ever due.
    silent.answers = Answers::none;
    nextFrame(silent, 0);
    EXPECT_EQ(answerDueWithin(silent, 0), 0) << "a terminal that is not asked";
}

} // namespace
