#pragma once

// The quiz controller of the room screen: it turns jumps and the quizmaster's rulings into
// score events on the match model and has the rule set rescore the quiz.
//
// One controller exists per process, gController, made at start-up after the match model.
// Main thread only, except IsUseServer, which any thread may call.

#include <atomic>

class GenericController {
  public:
    // Reads "/Tournament/UseServer" ("TRUE" in any case switches the server on).
    GenericController();
    virtual ~GenericController();
    GenericController(const GenericController&) = delete;
    GenericController& operator=(const GenericController&) = delete;

    // Replays the quiz's events from the event at index from into the model and, with show,
    // redraws the room window. Base: does nothing; the rule sets score.
    virtual void Rescore(int from, bool show);
    // Rescore (from, true).
    virtual void RescoreAndShow(int from);

    // Whether score events, pings and help messages go to the tournament server.
    bool IsUseServer() const { return useServer_; }
    void SetUseServer(bool useServer) { useServer_ = useServer; }

  private:
    std::atomic<bool> useServer_{false};
};

// The process's controller; null until start-up has made it.
extern GenericController* gController;
