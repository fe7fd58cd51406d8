// The message timer as the game uses it.
#pragma once

// A message timer: switching it off and on, or a new period, restarts its count.
class GameTimer {
public:
    virtual ~GameTimer() = default;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
};
