/*
 * Decides, for each ready frame, whether to send it, hold it or ask the cursor question: untried
 * asks before the first frame and becomes unknown, unknown sends freely until takeAnswer makes it
 * given or firstAnswerMilliseconds passes (none), and given holds each frame while a question is
 * out.
 */
#include "console/terminal/posix/framePacing.h"

#include <algorithm>

FrameStep nextFrame(FramePacing& pacing, std::int64_t now) {
    switch (pacing.answers) {
    case Answers::untried:
        pacing.answers = Answers::unknown;
        pacing.asked = true;
        pacing.askedAt = now;
        return {true, true, false, 0};
    case Answers::unknown:
        if (now - pacing.askedAt >= firstAnswerMilliseconds) {
            pacing.answers = Answers::none;
            pacing.asked = false;
        }
        return {true, false, false, 0};
    case Answers::given:
        if (pacing.asked && now - pacing.askedAt < lostAnswerMilliseconds) {
            // For example, asked at 1000 and now 1500: the frame is held 1500 ms more.
            return {false, false, false, lostAnswerMilliseconds - (now - pacing.askedAt)};
        }
        pacing.asked = true;
        pacing.askedAt = now;
        return {true, false, true, 0};
    case Answers::none: break;
    }
    return {true, false, false, 0};
}

void takeAnswer(FramePacing& pacing) {
    // A late answer after giving up leaves the terminal counted as silent.
    if (pacing.answers == Answers::none || pacing.answers == Answers::untried) return;
    pacing.answers = Answers::given;
    pacing.asked = false;
}

void forgetQuestion(FramePacing& pacing) {
    if (pacing.answers == Answers::given) pacing.asked = false;
}

std::int64_t answerDueWithin(const FramePacing& pacing, std::int64_t now) {
    if (!pacing.asked || pacing.answers == Answers::none) return 0;
    const std::int64_t wait = pacing.answers == Answers::unknown ? firstAnswerMilliseconds : lostAnswerMilliseconds;
    // Clamped at 0 once the wait has passed.
    return std::max<std::int64_t>(pacing.askedAt + wait - now, 0);
}
