#pragma once
// The process-wide instance behind each transport class's sharedInstance(): created on first
// use, from any thread; reset() drops it so that tests start from a fresh one.

#include <memory>
#include <mutex>

template <class T>
class SharedInstance {
public:
    static T& get() {
        std::lock_guard<std::mutex> lock(mutex());
        auto& p = slot();
        if (!p) p.reset(new T());
        return *p;
    }
    static bool exists() {
        std::lock_guard<std::mutex> lock(mutex());
        return slot() != nullptr;
    }
    static void reset() {
        std::unique_ptr<T> old;
        {
            std::lock_guard<std::mutex> lock(mutex());
            old = std::move(slot());
        }
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> p;
        return p;
    }
};
