#pragma once
// The generator of the saver's tests: it hands out queued draws, each naming the
// range it expects, and fails the test when a draw's range is not the scripted one
// or when the script runs dry. With a fallback set, draws past the script are
// answered by it instead (for tests where the later draws do not matter).

#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

namespace jk::test {

class ScriptedRandom final : public core::RandomSource {
public:
    struct Draw {
        std::int32_t n;      ///< the expected argument of Random(n)
        std::int32_t value;  ///< what the draw returns
    };

    /// Queues Random(n) returning value; value must lie in 0..n-1 (0 for n <= 0).
    void expect(std::int32_t n, std::int32_t value) {
        EXPECT_TRUE(n <= 0 ? value == 0 : value >= 0 && value < n)
            << "scripted Random(" << n << ") cannot return " << value;
        m_queue.push_back({n, value});
    }
    void expect(std::initializer_list<Draw> draws) {
        for (const Draw& d : draws) expect(d.n, d.value);
    }
    void expectAll(const std::vector<Draw>& draws) {
        for (const Draw& d : draws) expect(d.n, d.value);
    }
    void setFallback(std::function<std::int32_t(std::int32_t)> fallback) {
        m_fallback = std::move(fallback);
    }

    std::int32_t random(std::int32_t n) override {
        m_calls.push_back(n);
        if (m_queue.empty()) {
            if (m_fallback) return m_fallback(n);
            ADD_FAILURE() << "generator ran dry at draw #" << m_calls.size() << ": Random(" << n
                          << ")";
            return 0;
        }
        const Draw d = m_queue.front();
        m_queue.pop_front();
        EXPECT_EQ(n, d.n) << "draw #" << m_calls.size() << " has another range than scripted";
        return d.value;
    }

    /// The argument of every call so far, in order.
    const std::vector<std::int32_t>& calls() const { return m_calls; }
    /// Draws scripted but not yet made.
    std::size_t pending() const { return m_queue.size(); }
    bool dry() const { return m_queue.empty(); }

private:
    std::deque<Draw> m_queue;
    std::vector<std::int32_t> m_calls;
    std::function<std::int32_t(std::int32_t)> m_fallback;
};

} // namespace jk::test
