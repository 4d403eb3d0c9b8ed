/*
 * Runs a game server that also serves a folder of web files, and checks over HTTP the content
 * types, revalidation by ETag, gzip and which paths can be reached. Setup lets the base fixture
 * start its server, fills the folder, then replaces that server with one whose options name the
 * folder. The suite is instantiated for the Sqlite backend alone.
 */
#include "ServerFixture.h"

#include <fstream>

namespace {
// A request that got no response at all gives -1, which matches no HTTP status, so callers can
// compare without testing the result for null first.
int Status(const httplib::Result& r) { return r ? r->status : -1; }
}  // namespace

// The web client's folder is served beside the endpoints, from the same origin.
class WebRootTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base setup returns from that function only, so it has to be checked again
        // here before the server is used.
        if (IsSkipped()) return;
        m_Web = m_Dir.Path() / "web";
        std::filesystem::create_directories(m_Web);
        std::ofstream(m_Web / "index.html") << "<!doctype html><title>n</title>";
        m_Wasm = std::string(200000, '\0');
        // Repeats four bytes and shifts them by 0, 1 or 2, changing every 997 bytes: the shift
        // becomes 1 at 997 and returns to 0 at 2991. Such data shrinks to far less than half, as
        // the gzip test needs.
        for (size_t i = 0; i < m_Wasm.size(); ++i) m_Wasm[i] = static_cast<char>("\0asm"[i % 4] + (i / 997) % 3);
        std::ofstream(m_Web / "nightmark.wasm", std::ios::binary) << m_Wasm;
        std::ofstream(m_Web / ".hidden") << "x";
        // The link sits inside the folder but its target lies outside; a request for /secret must
        // give 404.
        std::filesystem::create_symlink(DataDir() / "auth-secret", m_Web / "secret");
        // The old client goes before its server stops, and the new one is made only after Start,
        // because it needs the new server's port.
        m_Client.reset();
        m_Server->Stop();
        GameServerOptions o = Options();
        o.webRoot = m_Web.string();
        m_Server = std::make_unique<GameServer>(o);
        std::string error;
        ASSERT_TRUE(m_Server->Start(&error)) << error;
        m_Client = std::make_unique<TestClient>(m_Server->Port());
    }
    std::filesystem::path m_Web;
    std::string m_Wasm;
};

TEST_P(WebRootTest, PageAndFilesWithTypesRevalidationAndGzip) {
    auto page = m_Client->Get("/");
    ASSERT_EQ(Status(page), 200);
    EXPECT_EQ(page->body, "<!doctype html><title>n</title>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
    std::string etag = page->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // The tag came from "/", so this also shows that both paths name the same file.
    EXPECT_EQ(Status(m_Client->Get("/index.html", {{"If-None-Match", etag}})), 304);
    EXPECT_EQ(Status(m_Client->Get("/index.html", {{"If-None-Match", "\"other\""}})), 200);

    auto plain = m_Client->Get("/nightmark.wasm");
    ASSERT_EQ(Status(plain), 200);
    EXPECT_EQ(plain->get_header_value("Content-Type"), "application/wasm");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_EQ(plain->body, m_Wasm);
    // Twice, so the second answer comes from the kept compressed copy.
    for (int i = 0; i < 2; ++i) {
        auto gz = m_Client->Get("/nightmark.wasm", {{"Accept-Encoding", "gzip, deflate, br"}});
        ASSERT_EQ(Status(gz), 200);
        EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
        // What travelled is the compressed length; the client may have unpacked the body.
        EXPECT_LT(std::stoul(gz->get_header_value("Content-Length")), m_Wasm.size() / 2);
        // Gzip data begins with the bytes 1f 8b, which tells a body that is still packed from one
        // the HTTP client has unpacked.
        bool packed = gz->body.size() > 2 && static_cast<unsigned char>(gz->body[0]) == 0x1f &&
                      static_cast<unsigned char>(gz->body[1]) == 0x8b;
        EXPECT_TRUE(packed || gz->body == m_Wasm);
    }
}

TEST_P(WebRootTest, PathsStayInTheFolderAndEndpointsKeepTheirRoutes) {
    for (const char* path : {"/../data/auth-secret", "/%2e%2e/data/auth-secret", "/..%2fdata%2fauth-secret", "/.hidden",
                             "/secret", "//etc/passwd", "/missing.js", "/index.html/"})
        EXPECT_EQ(Status(m_Client->Get(path)), 404) << path;
    // The endpoints answer as before (not with a page).
    EXPECT_EQ(Status(m_Client->Get("/auth/me")), 401);
    EXPECT_EQ(Status(m_Client->Get("/content/AOS/9/none")), 404);
    // Checks only that the route is still reached, whatever status the sign-in itself gives.
    EXPECT_NE(Status(m_Client->PostJson("/auth/anonymous", Json::object())), 404);
}

INSTANTIATE_TEST_SUITE_P(Backends, WebRootTest, ::testing::Values(Backend::Sqlite), BackendParamName);
