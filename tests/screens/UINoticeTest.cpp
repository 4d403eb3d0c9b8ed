/*
 * Exercises the notice board from three sides: which notices count on this platform at a given
 * time, how their pictures travel from an HTTP server into the disk cache, and how the loaded
 * pictures are stacked and drawn. The fixture cases build a list with Notice() or by hand and pass
 * it to Open(), and those that wait for a download step frames through Until(). The cache
 * directory under the test's data folder carries state from one opening to the next, so the
 * sequence of open, pop, reopen is part of what is tested.
 */
#include "core/GameManager.h"
#include "core/PoolManager.h"
#include "core/UtilManager.h"
#include "engine/Device.h"
#include "engine/FileUtil.h"
#include "engine/Node.h"
#include "engine/render/Font.h"
#include "engine/render/SDLRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/BoxCollider.h"
#include "engine/ui/UITexture.h"
#include "net/DownloadManager.h"
#include "screens/UINotice.h"
#include "screens/UINoticeSlot.h"
#include "support/GameFixture.h"
#include "support/TestHttpServer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdlib>
#include <tuple>
#include <map>

namespace {
// The one instant given to IsValid, IsNewNotice and UpdateUI. Windows are written as offsets from
// it, so the results do not depend on the machine's clock.
constexpr int64_t kNow = 1767225600000;

// The defaults describe an unrestricted notice: an empty platform matches here, and a zero start
// or end leaves that side of the window open.
NOTICE_DATA Notice(std::string image, std::string platform = "", int64_t st = 0, int64_t ed = 0) {
    NOTICE_DATA n;
    n.IMAGE_PATH = std::move(image);
    n.PLATFORM = std::move(platform);
    n.STDT = st;
    n.EDDT = ed;
    return n;
}

// A picture of the given size as PNG bytes.
std::vector<uint8_t> Png(int w, int h, const std::string& scratch) {
    // The picture goes through a file because IMG_SavePNG writes to a path. It is read back before
    // returning, so a later call may reuse the directory. A failed save is reported without
    // stopping the test, and a failed read gives an empty vector.
    auto t = Texture::Solid(w, h, 0xE9A23BFF, "notice");
    std::string path = scratch + "/picture.png";
    FileUtil::MakeDirs(scratch);
    EXPECT_EQ(IMG_SavePNG(t->Surface(), path.c_str()), 0);
    return FileUtil::ReadBytes(path).value_or(std::vector<uint8_t>{});
}

class UINoticeTest : public GameFixture {
protected:
    // The root node is created and tagged before GameManager and PoolManager are given that tag.
    // The resource cache is cleared after Configure so that nothing loaded under an earlier test's
    // paths is reused.
    void SetUp() override {
        GameFixture::SetUp();
        Application::Configure(m_sDataDir, NM_RESOURCE_DIR, "");
        Resources::ClearCache();
        Node::Create("UI Root")->SetTag("UIRoot");
        GameManager::Instance()->SetUIRootTag(kTAG::UIRoot);
        PoolManager::Instance()->Initialization(kTAG::UIRoot);
    }
    // UpdateUI is called before returning and no frame is run, so a caller can inspect the slots
    // exactly as the list left them. Returns null when the push produced no board.
    UINotice* Open(const std::vector<NOTICE_DATA>& list) {
        GameManager::Instance()->Push<UINotice>(Constants::kPREFAB_UI_NOTICE);
        UINotice* board = GameManager::Instance()->GetObject<UINotice>();
        if (board) board->UpdateUI(list, kNow);
        return board;
    }
    // Gives up after 2000 rounds, which is at least two seconds because each round sleeps a
    // millisecond or more. The sleep gives the server's threads time to work. The condition is
    // evaluated again after it has succeeded, so it must have no side effects.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};
}  // namespace

TEST(UINoticeRulesTest, ListedOnThisPlatformWithinItsWindow) {
    struct Case {
        NOTICE_DATA notice;
        bool valid;
    };
    // Platform and window must both pass: the fourth row is inside its window and still fails as
    // IOS. The last row starts and ends at kNow and is valid, so both ends of the window are
    // inclusive.
    const std::vector<Case> cases{
        {Notice("a.png"), true},
        {Notice("a.png", "AOS"), true},
        {Notice("a.png", "IOS"), false},
        {Notice("a.png", "IOS", kNow - 1000, kNow + 1000), false},
        {Notice("a.png", "", kNow - 1000, kNow + 1000), true},
        {Notice("a.png", "", kNow + 1000, 0), false},
        {Notice("a.png", "", 0, kNow - 1000), false},
        {Notice("a.png", "", kNow, kNow), true},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(UINotice::IsValid(cases[i].notice, kNow), cases[i].valid) << "case " << i;
    // The same filter applies here: an uncached picture is not news if its notice is for another
    // platform.
    EXPECT_FALSE(UINotice::IsNewNotice({Notice("http://x/ios.png", "IOS")}, kNow));
}

TEST_F(UINoticeTest, CacheNamesStayInsideTheNoticeCache) {
    const std::string cache = m_sDataDir + "/NoticeCache/";
    // The name is the last part of the address with one trailing ".png" removed, so "a.png.png"
    // keeps "a.png" and "prefs.json" is left whole.
    EXPECT_EQ(UINotice::GetNoticeLocalPath("http://cdn/notice/2026/event.png"), cache + "event");
    EXPECT_EQ(UINotice::GetNoticeLocalPath("http://cdn/a.png.png"), cache + "a.png");
    EXPECT_EQ(UINotice::GetNoticeLocalPath("http://cdn/prefs.json"), cache + "prefs.json");
    // None of these yields a plain file name, and an empty result says so instead of a path that
    // could lead out of the cache directory.
    for (const char* bad : {"", "http://cdn/", "http://cdn/..", "http://cdn/.png", "http://cdn/..\\x.png"})
        EXPECT_EQ(UINotice::GetNoticeLocalPath(bad), "") << bad;
    // A notice without a cache name is passed over, not counted as new, and the scan goes on: in
    // the second list later.png decides the answer.
    EXPECT_FALSE(UINotice::IsNewNotice({Notice("http://cdn/")}, kNow));
    EXPECT_TRUE(UINotice::IsNewNotice({Notice("http://cdn/"), Notice("http://cdn/later.png")}, kNow));
}

TEST_F(UINoticeTest, PicturesAreDownloadedOnceAndThenReadFromTheCacheWithoutNetwork) {
    // Application takes ownership; the raw pointer is kept to read the recorded addresses later.
    auto device = new RecordingDevice();
    Application::SetDevice(std::unique_ptr<RecordingDevice>(device));
    auto http = std::make_unique<TestHttpServer>();
    std::map<std::string, std::vector<uint8_t>> files{{"/n/first.png", Png(300, 200, m_sDataDir + "/a")},
                                                      {"/n/second.png", Png(300, 120, m_sDataDir + "/b")}};
    std::map<std::string, std::atomic<int>> hits;
    // Both counters exist before the server starts, so the handlers only look up keys and never
    // insert into the map from another thread.
    for (const auto& f : files) hits[f.first] = 0;
    // The path is copied into the handler by its own capture, since the loop variable is gone by
    // the time a request arrives.
    for (const auto& [path, bytes] : files)
        http->server.Get(path, [&, path = path](const httplib::Request&, httplib::Response& res) {
            ++hits[path];
            res.set_content(std::string(files[path].begin(), files[path].end()), "image/png");
        });
    http->Start();
    NOTICE_DATA first = Notice(http->Url("/n/first.png"));
    first.AOS_URL = "http://example.test/event";
    const std::vector<NOTICE_DATA> list{first, Notice(http->Url("/n/ios.png"), "IOS"), Notice(http->Url("/n/second.png"))};
    EXPECT_TRUE(UINotice::IsNewNotice(list, kNow));

    UINotice* board = Open(list);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->Slots().size(), 2u);  // the iOS notice is not listed
    ASSERT_TRUE(Until([&] { return board->Slots()[0]->IsLoaded() && board->Slots()[1]->IsLoaded(); }));
    EXPECT_EQ(hits["/n/first.png"], 1);
    EXPECT_EQ(hits["/n/second.png"], 1);
    UINoticeSlot* top = board->Slots()[0];
    EXPECT_EQ(top->GetNode()->GetName(), "00");
    EXPECT_FLOAT_EQ(top->GetTexture()->width, 300);
    EXPECT_FLOAT_EQ(top->GetTexture()->height, 200);
    // The slot hangs down from its origin: a height of 200 centred at -100 covers 0 to -200, which
    // is where the next slot begins.
    EXPECT_FLOAT_EQ(top->Collider()->size.y, 200);
    EXPECT_FLOAT_EQ(top->Collider()->center.y, -100);
    EXPECT_FLOAT_EQ(board->Slots()[1]->GetNode()->localPosition.y, -200);  // stacked under the first picture
    top->OnBtn();
    board->Slots()[1]->OnBtn();  // no link: nothing opens
    EXPECT_EQ(device->m_ListOfURL, std::vector<std::string>{"http://example.test/event"});

    // A cached notice is two files: JSON at the local path, and the picture beside it with
    // "_IMAGE" added. The JSON holds the size and the picture's full path.
    std::string info = UINotice::GetNoticeLocalPath(first.IMAGE_PATH);
    ASSERT_TRUE(FileUtil::Exists(info + "_IMAGE"));
    Json cached = Json::parse(FileUtil::ReadText(info).value_or("{}"));
    EXPECT_EQ(cached["WIDTH"], 300);
    EXPECT_EQ(cached["HEIGHT"], 200);
    EXPECT_EQ(cached["IMAGE_PATH"], info + "_IMAGE");
    EXPECT_FALSE(UINotice::IsNewNotice(list, kNow));

    // Closed and opened again with the network gone: the pictures come from the cache at once.
    GameManager::Instance()->Pop<UINotice>();
    Frames(1);
    http.reset();
    board = Open(list);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->Slots().size(), 2u);
    EXPECT_TRUE(board->Slots()[0]->IsLoaded());
    EXPECT_TRUE(board->Slots()[1]->IsLoaded());
    EXPECT_FLOAT_EQ(board->Slots()[1]->GetNode()->localPosition.y, -200);
    EXPECT_FLOAT_EQ(board->Slots()[1]->GetTexture()->height, 120);
    EXPECT_EQ(DownloadManager::Instance()->QueueCount(), 0u);
    GameManager::Instance()->Pop<UINotice>();
    Frames(1);

    // A damaged picture file is not shown; the notice is fetched again (and here fails quietly).
    ASSERT_TRUE(FileUtil::WriteAtomic(info + "_IMAGE", "not a picture"));
    // The JSON file is still intact, so the undecodable picture alone sends the first slot back to
    // downloading.
    board = Open(list);
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->Slots()[0]->IsLoaded());
    EXPECT_TRUE(board->Slots()[0]->IsDownloading());
    EXPECT_TRUE(board->Slots()[1]->IsLoaded());
    EXPECT_FLOAT_EQ(board->Slots()[1]->GetNode()->localPosition.y, 0);  // stacking waits for the first picture
    ASSERT_TRUE(Until([&] { return !board->Slots()[0]->IsDownloading(); }));
    EXPECT_FALSE(board->Slots()[0]->IsLoaded());
}

TEST_F(UINoticeTest, ClosingTheBoardDropsAnAnswerStillOnItsWay) {
    TestHttpServer http;
    std::vector<uint8_t> png = Png(100, 50, m_sDataDir + "/a");
    http.server.Get("/slow.png", [&](const httplib::Request&, httplib::Response& res) {
        // Holds the answer back long enough for the board to be popped first; an immediate answer
        // could be cached before the close.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    http.Start();
    const std::vector<NOTICE_DATA> list{Notice(http.Url("/slow.png"))};
    ASSERT_NE(Open(list), nullptr);
    Frames(2);
    GameManager::Instance()->Pop<UINotice>();
    // Waits for the queue and the running transfer, so the checks below see what is left after the
    // late answer.
    ASSERT_TRUE(Until([] { return DownloadManager::Instance()->QueueCount() == 0 && !DownloadManager::Instance()->IsDownloading(); }));
    EXPECT_FALSE(GameManager::Instance()->HasKey<UINotice>());
    EXPECT_FALSE(FileUtil::Exists(UINotice::GetNoticeLocalPath(list[0].IMAGE_PATH)));
    EXPECT_TRUE(UINotice::IsNewNotice(list, kNow));
}

TEST_F(UINoticeTest, HeadlessFrameStacksThePicturesFromTheTopOfTheBoard) {
    if (!Font::Available()) GTEST_SKIP() << "fonts-nanum is not installed";
    SDLRenderer renderer;
    ASSERT_TRUE(renderer.Open({true, 1, "test"}));
    GameManager::Instance()->SetDefaultScreenSize(720, 1280);
    // Two cached pictures: amber over ink.
    std::vector<NOTICE_DATA> list{Notice("http://127.0.0.1:1/amber.png"), Notice("http://127.0.0.1:1/ink.png")};
    // Writes the same pair of files that a finished download leaves, so both slots load without a
    // request.
    for (auto [notice, w, h, rgba] : {std::tuple{list[0], 640, 300, 0xE9A23BFFu}, std::tuple{list[1], 640, 200, 0x3A3E66FFu}}) {
        std::string info = UINotice::GetNoticeLocalPath(notice.IMAGE_PATH);
        FileUtil::MakeDirs(m_sDataDir + "/NoticeCache");
        auto t = Texture::Solid(w, h, rgba, "notice");
        ASSERT_EQ(IMG_SavePNG(t->Surface(), (info + "_IMAGE").c_str()), 0);
        ASSERT_TRUE(FileUtil::WriteAtomic(info, Json{{"WIDTH", w}, {"HEIGHT", h}, {"IMAGE_PATH", info + "_IMAGE"}}.dump()));
    }
    UINotice* board = Open(list);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->Slots()[1]->IsLoaded());
    Frames(2);
    renderer.Render();
    // An unset or empty variable falls back to the test's data directory.
    const char* dir = std::getenv("NM_SCREENSHOT_DIR");
    std::string shot = FileUtil::Join(dir && *dir ? dir : m_sDataDir, "notice-board.png");
    ASSERT_TRUE(renderer.SaveScreenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    // RGBA32 fixes the byte order in memory to red, green, blue, alpha, whatever format the PNG
    // was loaded in. The reader below relies on this, and it steps rows by pitch because they may
    // be padded.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto at = [&](int x, int y) {
        const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The board's window starts 160 px from the top: the amber picture, then the ink one under it.
    EXPECT_EQ(at(360, 170), 0xE9A23B);
    // Amber covers rows 160 to 459 and ink rows 460 to 659. The samples at 450, 470, 650 and 670
    // therefore sit about ten pixels either side of an edge.
    EXPECT_EQ(at(360, 450), 0xE9A23B);
    EXPECT_EQ(at(360, 470), 0x3A3E66);
    EXPECT_EQ(at(360, 650), 0x3A3E66);
    EXPECT_NE(at(360, 670), 0x3A3E66);
    SDL_FreeSurface(s);
}

TEST_F(UINoticeTest, ABoardWithoutAValidNoticeSaysSo) {
    struct Case {
        std::vector<NOTICE_DATA> list;
        bool empty;
    };
    const Case cases[] = {
        {{}, true},
        {{Notice("http://x/ios.png", "IOS"), Notice("a.png", "", 0, kNow - 1000)}, true},  // none valid here and now
        {{Notice("a.png")}, false},
    };
    for (const Case& c : cases) {
        UINotice* board = Open(c.list);
        ASSERT_NE(board, nullptr);
        // No frame has run yet, so a.png counts because it is listed, not because its picture has
        // loaded.
        EXPECT_EQ(board->IsEmptyShown(), c.empty) << c.list.size();
        EXPECT_EQ(board->Slots().empty(), c.empty);
        GameManager::Instance()->Pop<UINotice>();
        Frames(1);
    }
}
