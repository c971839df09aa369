/*
 * Takes image requests from start to the picture on the target, against a loopback HTTP server and
 * a temporary data folder. Request() builds a downloader whose callbacks write to a Record; the
 * test starts it, then pumps the engine until the records have ended or advances engine time by
 * hand. What is checked is mostly the order of events, the number of requests the server saw and
 * whether the cache file exists. The callbacks hold references into the fixture's records, so
 * these may be cleared only when no earlier request can still report.
 */
#include "common/ImageDownloader.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/File.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/Renderer.h"
#include "tests/engine/device/TempDataFolder.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// What one request told its caller, in order.
struct Record {
    std::vector<std::string> events;
    std::vector<int> progress;
    // Set by the end action that Request() installs. A test that replaces that action has to set
    // this itself, or RunUntilEnded() waits until its limit.
    bool ended = false;
    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

class ImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The 4 x 2 size is how ShowsPicture() recognises this picture; the error placeholder used
        // below is 3 x 3. The 8 colours fill its 4 * 2 pixels.
        engine::Texture2D picture(4, 2);
        picture.SetPixels(std::vector<engine::Color>(8, engine::Color::red()));
        png = picture.EncodeToPNG();
        server.Route("/a.png", {.status = 200, .body = std::string(png.begin(), png.end())});
    }
    // Members are destroyed only after TearDown, so a callback that fires during this reset still
    // finds its record.
    void TearDown() override { engine::Engine::Reset(); }

    engine::Image* Target(const std::string& name = "Target") {
        return engine::GameObject::Create(name)->AddComponent<engine::Image>();
    }

    // A request with every callback recorded.
    ImageDownloader* Request(const std::optional<std::string>& url, engine::Image* target) {
        Record& record = records.emplace_back();
        // The downloader is returned before it is started, so a test can still add or replace
        // settings. The fade time of 0 lets a cached picture finish within start().
        auto* downloader =
            ImageDownloader::get()
                ->load(url)
                ->setFadeTime(0)
                ->withStartAction([&record] { record.events.push_back("start"); })
                ->withDownloadedAction([&record] { record.events.push_back("downloaded"); })
                ->withDownloadProgressChangedAction([&record](int p) { record.progress.push_back(p); })
                ->withLoadedAction([&record] { record.events.push_back("loaded"); })
                ->withErrorAction([&record](const std::string& m) { record.events.push_back("error: " + m); })
                ->withEndAction([&record] {
                    record.events.push_back("end");
                    record.ended = true;
                });
        // Without a target into() is not called at all, which leaves the choice of another target,
        // or of none, to the test.
        if (target) downloader->into(target);
        return downloader;
    }

    // A downloader whose transfer the server holds after the request; null if it never came.
    ImageDownloader* StartHeldTransfer(const std::string& path) {
        // Pausing after 0 bytes holds the reply back until Resume(), so the transfer is still
        // under way when this returns.
        server.Route(path,
                     {.status = 200, .body = std::string(png.begin(), png.end()), .pauseAfterBytes = 0});
        ImageDownloader* downloader = Request(server.Url(path), Target());
        downloader->start();
        // Waits for a count of exactly one, so this has to be the first request that the test
        // sends.
        return engine::Engine::PumpUntil([&] { return server.Requests().size() == 1; }, 10) ? downloader
                                                                                            : nullptr;
    }

    bool RunUntilEnded() {
        // Gives false if the limit passes first. A downloader that is destroyed early never sets
        // its flag, so its record has to be cleared before this is called.
        return engine::Engine::PumpUntil(
            [this] {
                for (const Record& r : records)
                    if (!r.ended) return false;
                return true;
            },
            10);
    }

    static std::string CacheFileOf(const std::string& absoluteUrl) {
        // The digest is appended as it is; no separator is added between folder and file name.
        return ImageDownloader::filePath() + ImageDownloader::CreateMD5(absoluteUrl);
    }
    static bool ShowsPicture(engine::Image* image) {
        return image->sprite && image->sprite->texture()->width() == 4 &&
               image->sprite->texture()->height() == 2;
    }

    // Declared before the server, so the folder is made first and removed last.
    engine::TempDataFolder folder;
    testsupport::LoopbackHttpServer server;
    std::vector<uint8_t> png;
    // A deque keeps references to its elements valid when it grows at the end. The callbacks hold
    // such references, and a vector could move the records when another request is added.
    std::deque<Record> records;
};

TEST_F(ImageDownloaderTest, TheDigestIsUpperCaseHexOfMd5) {
    EXPECT_EQ(ImageDownloader::CreateMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(ImageDownloader::CreateMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // Characters outside ASCII count as question marks, one per UTF-16 unit.
    EXPECT_EQ(ImageDownloader::CreateMD5("\xC3\xA9"), ImageDownloader::CreateMD5("?"));
    // This character is four bytes in UTF-8 but a surrogate pair in UTF-16, hence two question
    // marks rather than one or four.
    EXPECT_EQ(ImageDownloader::CreateMD5("\xF0\x9F\x98\x80"), ImageDownloader::CreateMD5("??"));
}

TEST_F(ImageDownloaderTest, TwoRequestsForOneUrlInOneFrameShareOneTransfer) {
    engine::Image* first = Target("First");
    engine::Image* second = Target("Second");
    Request(server.Url("/a.png"), first)->start();
    // No frame runs between the two starts, so the first transfer is still open and this request
    // waits on it instead of sending its own.
    Request(server.Url("/a.png"), second)->start();
    ASSERT_TRUE(RunUntilEnded());

    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(engine::File::Exists(CacheFileOf(server.Url("/a.png"))));
    EXPECT_TRUE(ShowsPicture(first));
    EXPECT_TRUE(ShowsPicture(second));
    for (const Record& record : records) {
        // The waiter gets the same events in the same order as the downloader that did the
        // transfer.
        EXPECT_EQ(record.events, (std::vector<std::string>{"start", "downloaded", "loaded", "end"}));
        EXPECT_EQ(record.progress.back(), 100);
    }
}

TEST_F(ImageDownloaderTest, ACachedUrlIsShownWithoutARequest) {
    const std::string url = server.Url("/a.png");
    // The cache folder does not exist in a fresh data folder, so it has to be made before a file
    // can be planted in it.
    engine::Directory::CreateDirectory(ImageDownloader::filePath());
    ASSERT_TRUE(engine::File::WriteAllBytes(CacheFileOf(url), png));
    engine::Image* image = Target();
    Request(url, image)->start();
    // Everything but the self-destruction happens at once.
    EXPECT_EQ(records[0].events, (std::vector<std::string>{"start", "downloaded", "loaded", "end"}));
    EXPECT_EQ(records[0].progress, std::vector<int>{100});
    EXPECT_TRUE(ShowsPicture(image));
    EXPECT_EQ(image->sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_TRUE(server.Requests().empty());

    // The downloader's object outlives its end action by about half a second: it is still there at
    // 0.45 and gone at 0.45 + 0.1 = 0.55.
    engine::Engine::Advance(0.45);
    EXPECT_TRUE(engine::GameObject::Find("ImageDownloader"));
    engine::Engine::Advance(0.1);
    EXPECT_FALSE(engine::GameObject::Find("ImageDownloader"));
}

TEST_F(ImageDownloaderTest, ARendererTargetGetsThePictureAsItsMainTexture) {
    const std::string url = server.Url("/a.png");
    engine::Directory::CreateDirectory(ImageDownloader::filePath());
    ASSERT_TRUE(engine::File::WriteAllBytes(CacheFileOf(url), png));
    auto* renderer = engine::GameObject::Create("Quad")->AddComponent<engine::Renderer>();
    // The picture is stored as the main texture of the renderer's material, so a material is
    // assigned before the request.
    renderer->SetSharedMaterial(std::make_shared<engine::Material>());
    ImageDownloader* downloader = Request(url, nullptr);
    downloader->into(renderer)->start();
    ASSERT_TRUE(renderer->material()->mainTexture);
    EXPECT_EQ(renderer->material()->mainTexture->width(), 4);
    // The pointer is still good here, because no engine time has passed since the end and the
    // delayed self-destruction has not come.
    EXPECT_TRUE(downloader->success);
}

TEST_F(ImageDownloaderTest, AFadeEndsExactlyAtTheTargetsAlpha) {
    const std::string url = server.Url("/a.png");
    engine::Directory::CreateDirectory(ImageDownloader::filePath());
    ASSERT_TRUE(engine::File::WriteAllBytes(CacheFileOf(url), png));
    engine::Image* image = Target();
    image->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
    // Overrides the fade time of 0 set in Request(). The cached picture is put up within start(),
    // so the alpha is already 0 before any time passes.
    Request(url, image)->setFadeTime(0.5f)->start();
    EXPECT_EQ(image->color().a, 0);
    engine::Engine::Advance(0.25);
    // Halfway through the 0.5 fade a steady rise to 0.8 would stand at 0.4; the bounds leave room
    // for frame steps.
    EXPECT_GT(image->color().a, 0.2f);
    EXPECT_LT(image->color().a, 0.6f);
    EXPECT_FALSE(records[0].Has("loaded"));
    engine::Engine::Advance(0.3);
    // At 0.25 + 0.3 = 0.55 the fade is over. The exact comparison requires the last step to land
    // on the target's own alpha, with no overshoot or rounding left. The loaded action waits for
    // this moment.
    EXPECT_EQ(image->color(), (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_TRUE(records[0].Has("loaded"));
}

TEST_F(ImageDownloaderTest, AnUncachedPictureIsKeptWhileShownAndDeletedAtTheEnd) {
    const std::string url = server.Url("/a.png");
    bool fileWhileShown = false;
    Request(url, Target())
        ->setCached(false)
        ->withLoadedAction([&] { fileWhileShown = engine::File::Exists(CacheFileOf(url)); })
        ->start();
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_TRUE(fileWhileShown);
    EXPECT_FALSE(engine::File::Exists(CacheFileOf(url)));
}

TEST_F(ImageDownloaderTest, ABadRequestFailsWithItsMessageAndTouchesNoCache) {
    struct Case {
        const char* name;
        std::optional<std::string> url;
        bool withTarget;
        const char* message;
    };
    const Case cases[] = {
        {"no url", std::nullopt, true, "Url has not been set. Use 'load' funtion to set image url."},
        {"a relative url", "images/a.png", true, "Url is not correct."},
        {"a malformed url", "http://", true, "Url is not correct."},
        {"no target", "http://127.0.0.1:9/a.png", false,
         "Target has not been set. Use 'into' function to set target component."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended within start(), so none of its callbacks will use the record
        // dropped here.
        records.clear();
        Request(c.url, c.withTarget ? Target() : nullptr)->start();
        // There is no "start" event: the settings are checked before the start action. The end
        // action still follows the error, and all of it happens inside start(), so no pumping is
        // needed.
        EXPECT_EQ(records[0].events, (std::vector<std::string>{"error: " + std::string(c.message), "end"}));
        EXPECT_FALSE(engine::Directory::Exists(ImageDownloader::filePath()));
    }
}

TEST_F(ImageDownloaderTest, AnErrorPlaceholderIsShownAndTheRequestEndsAsASuccess) {
    auto placeholder = std::make_shared<engine::Texture2D>(3, 3);
    engine::Image* image = Target();
    ImageDownloader* downloader =
        Request(server.Url("/missing.png"), image)->setErrorPlaceholder(placeholder);
    engine::WeakRef<ImageDownloader> alive(downloader);
    bool success = false;
    // Replaces the recording end action, which is why "end" is absent from the events below. The
    // success flag is read here, while the downloader surely still exists.
    downloader->withEndAction([&] {
        success = alive->success;
        records[0].ended = true;
    });
    downloader->start();
    ASSERT_TRUE(RunUntilEnded());
    EXPECT_EQ(records[0].events,
              (std::vector<std::string>{"start", "downloaded", "error: Loading image file has been failed.",
                                        "loaded"}));
    EXPECT_TRUE(success);
    ASSERT_TRUE(image->sprite);
    // The sprite uses the very texture that was passed in, not a copy of it.
    EXPECT_EQ(image->sprite->texture(), placeholder);
}

TEST_F(ImageDownloaderTest, AFailedTransferEndsTheDownloaderAndEachWaiterAsAFileThatCannotBeLoaded) {
    server.Route("/late.png", {.status = 503});
    const std::string url = server.Url("/late.png");
    Request(url, Target())->start();
    Request(url, Target())->start();
    ASSERT_TRUE(RunUntilEnded());
    for (const Record& record : records) {
        // The downloaded action comes first, so that a caller's spinner goes on either outcome.
        EXPECT_EQ(record.events,
                  (std::vector<std::string>{"start", "downloaded",
                                            "error: Loading image file has been failed.", "end"}));
        ASSERT_FALSE(record.progress.empty());
        // Progress reaches 100 on a failed transfer too, so a value of 100 does not mean that a
        // picture arrived.
        EXPECT_EQ(record.progress.back(), 100);
    }
    // The waiter shares the failure and does not try a transfer of its own.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(engine::File::Exists(CacheFileOf(url)));

    server.Route("/late.png", {.status = 200, .body = std::string(png.begin(), png.end())});
    engine::Image* image = Target();
    Request(url, image)->start();
    ASSERT_TRUE(RunUntilEnded());
    // One failed request and one new one make 2: a failure is not remembered, and the URL is free
    // for the next attempt.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(ShowsPicture(image));
}

TEST_F(ImageDownloaderTest, ADownloaderDestroyedDuringItsTransferGivesItsUrlBack) {
    ImageDownloader* first = StartHeldTransfer("/slow.png");
    ASSERT_NE(first, nullptr);
    const std::string url = server.Url("/slow.png");
    engine::Object::Destroy(first->gameObject());
    // The frame lets the destruction take effect before the records are touched.
    engine::Engine::AdvanceFrames(1);

    // The destroyed downloader never reports an end, so its record would keep RunUntilEnded()
    // waiting until the limit.
    records.clear();
    server.Resume();
    Request(url, Target())->start();
    ASSERT_TRUE(RunUntilEnded());
    // The held request and the new one. Had the URL stayed marked as in transfer, the new request
    // would have waited on an owner that no longer exists.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(records[0].Has("loaded"));
}

TEST_F(ImageDownloaderTest, ARequestWaitingOnADestroyedDownloaderEndsWithTheAbortAndCanAskAgain) {
    ImageDownloader* first = StartHeldTransfer("/slow.png");
    ASSERT_NE(first, nullptr);
    const std::string url = server.Url("/slow.png");
    // The waiter asks again from its error callback, while the owner is being destroyed.
    ImageDownloader* waiter = Request(url, Target());
    // Stays valid when the callback below adds a third record, because the records are in a deque.
    Record& waiterRecord = records.back();
    engine::Image* again = Target("Again");
    waiter
        ->withErrorAction([&, url](const std::string& message) {
            waiterRecord.events.push_back("error: " + message);
            // The URL has to be free by the time this runs, or the new request would join the
            // transfer that is being aborted.
            Request(url, again)->start();
        })
        ->start();
    engine::WeakRef<ImageDownloader> waiterAlive(waiter);
    engine::Object::Destroy(first->gameObject());
    engine::Engine::AdvanceFrames(1);

    // The destroyed owner itself reports nothing more, neither an error nor an end.
    EXPECT_EQ(records[0].events, std::vector<std::string>{"start"});
    // An abort gives no "downloaded" event, unlike a transfer that the server answered with an
    // error status.
    EXPECT_EQ(waiterRecord.events,
              (std::vector<std::string>{"start", "error: Error while downloading the image : Request aborted",
                                        "end"}));
    engine::Engine::Advance(0.45);
    EXPECT_TRUE(waiterAlive);
    engine::Engine::Advance(0.1);
    EXPECT_FALSE(waiterAlive);

    // The request asked from the callback runs a transfer of its own; the waiter sent none.
    server.Resume();
    // Waits on the third record alone, since the first never ends and RunUntilEnded() would run to
    // its limit.
    ASSERT_TRUE(engine::Engine::PumpUntil([&] { return records[2].ended; }, 10));
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(ShowsPicture(again));
    EXPECT_TRUE(records[2].Has("loaded"));
}

TEST_F(ImageDownloaderTest, ACacheFileThatIsNoPictureFailsAndIsDropped) {
    const std::string url = server.Url("/a.png");
    engine::Directory::CreateDirectory(ImageDownloader::filePath());
    const std::string garbage = "not a picture";
    ASSERT_TRUE(engine::File::WriteAllText(CacheFileOf(url), garbage));
    // The planted file is taken as a cached picture, so the failure comes within start() and no
    // frame has to run.
    Request(url, Target())->start();
    EXPECT_TRUE(records[0].Has("error: Loading image file has been failed."));
    EXPECT_FALSE(engine::File::Exists(CacheFileOf(url)));
}

TEST_F(ImageDownloaderTest, TheCacheKeyIgnoresTheCaseOfSchemeAndHostButNotOfThePath) {
    const std::string port = std::to_string(server.Port());
    // The hash is read after start(), which has set it by then. An unset hash would give an empty
    // string, which the comparison with CreateMD5 below would catch.
    auto keyOf = [&](const std::string& url) {
        ImageDownloader* downloader = Request(url, Target());
        downloader->start();
        return downloader->uniqueHash.value_or("");
    };
    const std::string lower = keyOf("http://localhost:" + port + "/a.png");
    EXPECT_EQ(keyOf("HTTP://LocalHost:" + port + "/a.png"), lower);
    EXPECT_NE(keyOf("http://localhost:" + port + "/A.png"), lower);
    EXPECT_EQ(lower, ImageDownloader::CreateMD5("http://localhost:" + port + "/a.png"));
    // Only lets the open transfers finish; their outcome does not matter here, so the result is
    // not checked.
    RunUntilEnded();
}

TEST_F(ImageDownloaderTest, SettersLogOnlyWhenLoggingIsOn) {
    engine::LogCapture log;
    ImageDownloader::get()->load("http://a.test/x.png")->setCached(true);
    EXPECT_TRUE(log.texts().empty());
    // Logging is switched on first because each setter writes its line when it is called. The
    // relative URL makes start() fail at once, without a transfer.
    ImageDownloader::get()->setEnableLog(true)->load("relative")->setCached(false)->start();
    EXPECT_TRUE(log.Contains("[ImageDownloader] Logging enabled : True"));
    EXPECT_TRUE(log.Contains("[ImageDownloader] Url set : relative"));
    EXPECT_TRUE(log.Contains("[ImageDownloader] Cache enabled : False"));
    // The failure has to be logged at error level, so type and text are matched on the same line.
    bool errorLine = false;
    for (const auto& line : log.lines())
        errorLine |= line.type == engine::LogType::Error &&
                     line.text == "[ImageDownloader] Error : Url is not correct.";
    EXPECT_TRUE(errorLine);
    EXPECT_TRUE(log.Contains("[ImageDownloader] Operation has been finished."));
}

}  // namespace
