// Scope types for what a treatment changes for a while and must put back,
// also when it is left by an exception. No dependency: every layer may use
// them.
#pragma once

#include <exception>
#include <utility>

namespace plat {

// Gives target a value for the scope; the value it had comes back at the
// end, also when the scope is left by an exception. For process-wide state
// lent to a run (a setting, the window of the run in progress).
template <class T>
class SwapGuard {
  public:
    SwapGuard(T& target, T value) : target_(target), saved_(std::exchange(target, std::move(value))) {}
    ~SwapGuard() { target_ = std::move(saved_); }
    SwapGuard(const SwapGuard&) = delete;
    SwapGuard& operator=(const SwapGuard&) = delete;

  private:
    T& target_;
    T saved_;
};

// Runs the end of a scope from its destructor (declared noexcept(false)).
// unwinding is std::uncaught_exceptions() when the scope began: when the
// scope is left by an exception, that exception is the one to tell and a
// failure of end is dropped.
template <class F>
void endOfScope(int unwinding, F&& end) {
    if (std::uncaught_exceptions() == unwinding) {
        end();
        return;
    }
    try {
        end();
    } catch (...) {
    }
}

}  // namespace plat
