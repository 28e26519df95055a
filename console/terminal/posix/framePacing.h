// How a terminal that takes its output slowly (a serial line, a slow ssh link) is kept
// showing the latest screen rather than a backlog of every screen in between: after each
// frame the terminal is asked where its cursor stands, and the next frame waits for the
// answer, which comes only once the terminal has read the frame. A pseudo-terminal holds
// some 20 KB of output nobody has read yet, so waiting for room alone would still leave
// seconds of frames queued on a slow link.
//
// Not every terminal answers. The first question goes out before the first frame, so that
// its answer comes as soon as the link carries it; until then frames go as they come, and
// a terminal that has not answered within firstAnswerMilliseconds is not asked again. An
// answer that never comes to a terminal that answers (read by a shell while the program
// was stopped, say) holds the next frame for lostAnswerMilliseconds at most.
//
// Pure: the caller says what time it is.
#pragma once

#include <cstdint>

inline constexpr std::int64_t firstAnswerMilliseconds = 1000;
inline constexpr std::int64_t lostAnswerMilliseconds = 2000;

enum class Answers : std::uint8_t {
    untried, // nothing asked yet
    unknown, // asked once, no answer yet
    given,   // the terminal answers: each frame waits for the answer to the one before
    none,    // it does not, or must not be asked: frames go as they come
};

struct FramePacing {
    Answers answers = Answers::untried;
    bool asked = false;       // a question is out and not yet answered
    std::int64_t askedAt = 0; // when, in milliseconds
};

struct FrameStep {
    bool send = false;        // the frame goes now
    bool askBefore = false;   // with the question before it
    bool askAfter = false;    // or after it
    std::int64_t holdFor = 0; // held: how long before it goes all the same
};

// What to do with a frame that is ready, at time now; records the question asked.
FrameStep nextFrame(FramePacing& pacing, std::int64_t now);

// The terminal answered a question.
void takeAnswer(FramePacing& pacing);

// The answer to a question still out may have been lost (the screen is drawn anew after a
// stop): the next frame need not wait for it.
void forgetQuestion(FramePacing& pacing);

// How long, from now, an answer may still come to a question that is out; 0 when none is.
std::int64_t answerDueWithin(const FramePacing& pacing, std::int64_t now);
