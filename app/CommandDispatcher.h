#pragma once

#include <functional>
#include <map>

namespace zr {

// Routes numeric command ids (menu items, accelerators) to their handlers.
// An id without a handler is a command nothing handles: it does nothing.
class CommandDispatcher {
public:
    using Handler = std::function<void()>;

    void Add(int id, Handler handler) { m_handlers[id] = std::move(handler); }
    bool Handles(int id) const { return m_handlers.count(id) != 0; }

    // Runs the handler; false when the id has none.
    bool Dispatch(int id) const {
        auto it = m_handlers.find(id);
        if (it == m_handlers.end())
            return false;
        it->second();
        return true;
    }

private:
    std::map<int, Handler> m_handlers;
};

} // namespace zr
