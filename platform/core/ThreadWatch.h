#pragma once
// The innermost watcher of a kind alive on this thread: code that does something a watcher may
// want to hear of asks Innermost() and tells it, paying a null check while nobody watches.
// Watchers nest; each one gives the thread back to the one it found.

// Derived as class TSomeWatch : public TThreadWatch<TSomeWatch>.
template <class TWatch>
class TThreadWatch {
public:
    TThreadWatch(const TThreadWatch&) = delete;
    TThreadWatch& operator=(const TThreadWatch&) = delete;

    static TWatch* Innermost() { return innermost_; }

protected:
    TThreadWatch() : outer_(innermost_) { innermost_ = static_cast<TWatch*>(this); }
    ~TThreadWatch() { innermost_ = outer_; }

private:
    TWatch* outer_;
    static inline thread_local TWatch* innermost_ = nullptr;
};
