// The transfer's own rules on the tests' stand-in transport: what an answer, a failure or a
// silence ends as, without a server.
#include "engine/HttpRequest.h"

#include <gtest/gtest.h>

namespace {
using Answer = HttpRequest::Answer;

// Fills in an address only if the options have none. Each test installs its transport before
// calling this, and that transport gives the answer, so nothing needs to listen at the address.
std::unique_ptr<HttpRequest> Get(HttpRequest::Options o = {}) {
    if (o.url.empty()) o.url = "http://127.0.0.1:9/x";
    return HttpRequest::Start(std::move(o));
}
}  // namespace

TEST(HttpRequestTest, StandInAnswersEndAsRealOnesWould) {
    struct Case {
        const char* what;
        Answer answer;
        size_t maxBody;
        bool done;
        std::string error;
    };
    // The status decides before the body does: 200 with broken content is done, while 500 is an
    // error whatever it carries. The cap is inclusive, so 101 bytes against 100 fail. Status 0
    // stands for no answer at all, and the transport's own message becomes the error.
    const Case cases[] = {
        {"an answer", {200, "hello", "", false}, 100, true, ""},
        {"garbage with 200 is still an answer", {200, "<html>oops", "", false}, 100, true, ""},
        {"an error status", {500, "<html>oops", "", false}, 100, false, "HTTP 500"},
        {"a body over the cap", {200, std::string(101, 'x'), "", false}, 100, false, "answer larger than 100 bytes"},
        {"a dead network", {0, "", "Couldn't connect to server", false}, 100, false, "Couldn't connect to server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string url;
        HttpRequest::ScopedTransport transport([&](const HttpRequest::Options& o) {
            url = o.url;
            return c.answer;
        });
        HttpRequest::Options o;
        o.maxBodyBytes = c.maxBody;
        auto r = Get(o);
        EXPECT_EQ(url, "http://127.0.0.1:9/x");
        // No waiting or ticking in between: with this transport the request has already ended when
        // Start returns.
        EXPECT_EQ(r->IsDone(), c.done);
        EXPECT_EQ(r->Error(), c.error);
        if (c.done) {
            EXPECT_EQ(r->Text(), c.answer.body);
            EXPECT_EQ(r->Progress(), 1.0f);
        }
    }
}

TEST(HttpRequestTest, StandInBodiesReachTheReceiverWithTheResumeRules) {
    struct Case {
        long status;
        bool accept;
        bool restart, resumed;
        std::string error;
    };
    const Case cases[] = {
        {206, true, false, true, ""},                               // the rest, as asked
        {200, true, true, false, ""},                               // the whole file: start over
        {200, false, true, false, "the receiver refused the data"}, // a receiver at its cap
        {416, true, false, false, "HTTP 416"},                      // never handed to the receiver
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        HttpRequest::ScopedTransport transport([&](const HttpRequest::Options&) { return Answer{c.status, "abc"}; });
        std::string got;
        bool restarted = false;
        HttpRequest::Options o;
        // Asking from byte 10 makes the status matter: 206 continues there, while 200 brings the
        // file from its beginning, so the receiver is told to restart and must drop what it had.
        o.resumeFrom = 10;
        o.onData = [&](std::string_view bytes, bool restart) {
            got += bytes;
            restarted = restart;
            return c.accept;
        };
        auto r = Get(o);
        EXPECT_EQ(r->Error(), c.error);
        EXPECT_EQ(restarted, c.restart);
        EXPECT_EQ(r->Resumed(), c.resumed);
        // The refusing receiver has the bytes too, since it appends them before it returns false.
        EXPECT_EQ(got, c.status < 400 ? "abc" : "");
    }
}

TEST(HttpRequestTest, AStandInThatFallsSilentEndsOnTheTimeOutsClock) {
    double now = 0;
    HttpRequest::ScopedClock clock([&] { return now; });
    // The last field makes the answer fall silent: its four bytes arrive, but the transfer never
    // completes by itself.
    HttpRequest::ScopedTransport transport([](const HttpRequest::Options&) { return Answer{200, "part", "", true}; });
    HttpRequest::Options o;
    o.stallTimeoutSeconds = 5;
    auto stalled = Get(o);
    // Zero switches the stall limit off, so the second request can only end on its total time.
    o.stallTimeoutSeconds = 0;
    o.totalTimeoutSeconds = 8;
    auto slow = Get(o);
    EXPECT_EQ(stalled->Error() + slow->Error(), "");  // the first bytes arrive at 0
    now = 4.5;
    EXPECT_EQ(stalled->Error(), "");
    EXPECT_FALSE(stalled->IsDone());
    EXPECT_EQ(stalled->Received(), 4);
    // Moving the clock is enough, as the next question to the request notices it. The limit counts
    // as reached at exactly 5 s, while the other request, at 5 of its 8 s, is still running.
    now = 5;
    EXPECT_EQ(stalled->Error(), "timed out: no data for 5 s");
    EXPECT_EQ(slow->Error(), "");
    now = 8;
    EXPECT_EQ(slow->Error(), "timed out: the transfer took longer than 8 s");
}
