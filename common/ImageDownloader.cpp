/*
 * Loads an image from a URL into a UI image or a renderer by way of a cache file, and reports each
 * stage to optional callbacks. The chained setters fill in the request, and start() must come
 * after them. It waits on a downloader already fetching the same URL, uses the cached file, or
 * runs Downloader; ImageLoader then shows the picture and finish() ends the run and has the object
 * destroyed. A shared map keyed by the URL's digest lets simultaneous requests for one URL share a
 * transfer.
 */
#include "common/ImageDownloader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/Utf16.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/crypto/Hash.h"
#include "engine/device/Application.h"
#include "engine/device/File.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/ui/Image.h"
#include "engine/ui/Renderer.h"
#include "engine/uri/Uri.h"

namespace {

constexpr const char* kTag = "[ImageDownloader] ";

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

// std::to_chars writes the shortest text that reads back as the same float and ignores the locale,
// so 0.5 is logged as 0.5 everywhere.
std::string FloatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Texts are UTF-8; the digest is taken over UTF-16 units mapped to ASCII.
std::string AsciiUnits(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        const auto lead = static_cast<unsigned char>(input[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // A sequence of n bytes; four-byte sequences are a surrogate pair, two units.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text is shortened to the bytes that are left, so i
        // cannot run past the input.
        length = std::min(length, input.size() - i);
        const size_t units = Orvel::Library::Utf16::Length(input.substr(i, length));
        // One question mark for each UTF-16 unit: a two-byte "é" adds one, a four-byte emoji adds
        // two.
        out.append(units, '?');
        i += length;
    }
    return out;
}

}  // namespace

// The transfers now running, by URL digest. The references are weak, so the map keeps no
// downloader alive, and a reader must expect an entry whose owner is gone. start() adds the entry;
// Downloader or OnDestroy removes it.
std::map<std::string, engine::WeakRef<ImageDownloader>>& ImageDownloader::underProcessImageDownloaderes() {
    static std::map<std::string, engine::WeakRef<ImageDownloader>> map;
    return map;
}

void ImageDownloader::OnDestroy() {
    // A downloader that goes away during its transfer (with its scene, say) gives its key
    // back, so later requests for the URL do not wait on it forever.
    if (!uniqueHash) return;
    // A waiter carries the same uniqueHash as the downloader it waits on. The owner test keeps a
    // waiter that is destroyed early from removing the entry of a transfer still running.
    auto& map = underProcessImageDownloaderes();
    if (auto it = map.find(*uniqueHash); it != map.end() && (it->second.Get() == this || !it->second))
        map.erase(it);
    // Its transfer dies with it; the requests waiting on it end as after any failed transfer,
    // with the text the engine's client gives an aborted one. The key is already back, so a
    // request made from their callbacks starts a transfer of its own.
    FailWaiters("Error while downloading the image : Request aborted");
}

// Each call makes a game object of its own, which destroyer() later removes as a whole, so a
// downloader serves one request.
ImageDownloader* ImageDownloader::get() {
    return engine::GameObject::Create("ImageDownloader")->AddComponent<ImageDownloader>();
}

// The text is only stored here; start() checks it.
ImageDownloader* ImageDownloader::load(std::optional<std::string> value) {
    url = std::move(value);
    Info(std::string(kTag) + "Url set : " + url.value_or(""));
    return this;
}

// A value of zero or less turns the fade off.
ImageDownloader* ImageDownloader::setFadeTime(float value) {
    fadeTime = value;
    Info(std::string(kTag) + "Fading time set : " + FloatText(value));
    return this;
}

// Type and target are set together, so the last `into` call decides. A null image leaves no
// target, which start() reports as an error.
ImageDownloader* ImageDownloader::into(engine::Image* image) {
    rendererType = RendererType::uiImage;
    targetObj = image ? image->gameObject() : nullptr;
    Info(std::string(kTag) + "Target as UIImage set : " + (image ? image->name() : "null"));
    return this;
}

ImageDownloader* ImageDownloader::into(engine::Renderer* renderer) {
    rendererType = RendererType::renderer;
    targetObj = renderer ? renderer->gameObject() : nullptr;
    Info(std::string(kTag) + "Target as Renderer set : " + (renderer ? renderer->name() : "null"));
    return this;
}

ImageDownloader* ImageDownloader::withStartAction(Action action) {
    onStartAction = std::move(action);
    Info(std::string(kTag) + "On start action set : Action");
    return this;
}

ImageDownloader* ImageDownloader::withDownloadedAction(Action action) {
    onDownloadedAction = std::move(action);
    Info(std::string(kTag) + "On downloaded action set : Action");
    return this;
}

ImageDownloader* ImageDownloader::withDownloadProgressChangedAction(std::function<void(int32_t)> action) {
    onDownloadProgressChange = std::move(action);
    Info(std::string(kTag) + "On download progress changed action set : Action<int>");
    return this;
}

ImageDownloader* ImageDownloader::withLoadedAction(Action action) {
    OnLoadedAction = std::move(action);
    Info(std::string(kTag) + "On loaded action set : Action");
    return this;
}

ImageDownloader* ImageDownloader::withErrorAction(std::function<void(const std::string&)> action) {
    onErrorAction = std::move(action);
    Info(std::string(kTag) + "On error action set : Action<string>");
    return this;
}

ImageDownloader* ImageDownloader::withEndAction(Action action) {
    onEndAction = std::move(action);
    Info(std::string(kTag) + "On end action set : Action");
    return this;
}

// The flag changes before the line is logged, so switching logging on is logged and switching it
// off is not.
ImageDownloader* ImageDownloader::setEnableLog(bool value) {
    enableLog = value;
    Info(std::string(kTag) + "Logging enabled : " + BoolText(value));
    return this;
}

ImageDownloader* ImageDownloader::setLoadingPlaceholder(std::shared_ptr<engine::Texture2D> placeholder) {
    loadingPlaceholder = std::move(placeholder);
    Info(std::string(kTag) + "Loading placeholder has been set.");
    return this;
}

ImageDownloader* ImageDownloader::setErrorPlaceholder(std::shared_ptr<engine::Texture2D> placeholder) {
    errorPlaceholder = std::move(placeholder);
    Info(std::string(kTag) + "Error placeholder has been set.");
    return this;
}

// This only decides whether finish() deletes the file. The image passes through the cache file
// either way, and a file already there is used even when caching is off.
ImageDownloader* ImageDownloader::setCached(bool value) {
    cached = value;
    Info(std::string(kTag) + "Cache enabled : " + BoolText(value));
    return this;
}

// Checks the request, then chooses between waiting, the cache and a download. A failed check goes
// through error(), so the error and end callbacks still run and the object is still destroyed.
void ImageDownloader::start() {
    if (!url) {
        error("Url has not been set. Use 'load' funtion to set image url.");
        return;
    }
    auto absolute = engine::Uri::TryCreateAbsolute(*url);
    if (!absolute) {
        error("Url is not correct.");
        return;
    }
    // The absolute form replaces the given text, so the digest and the transfer both work from the
    // same URL.
    url = std::move(*absolute);
    if (rendererType == RendererType::none || !targetObj) {
        error("Target has not been set. Use 'into' function to set target component.");
        return;
    }

    Info(std::string(kTag) + "Start Working.");
    if (loadingPlaceholder) SetLoadingImage();
    if (onStartAction) onStartAction();

    engine::Directory::CreateDirectory(filePath());
    // This must be set before the first use of CacheFile(), which takes the file name from it.
    uniqueHash = CreateMD5(*url);

    auto& map = underProcessImageDownloaderes();
    if (auto it = map.find(*uniqueHash); it != map.end()) {
        // A waiter starts nothing itself. The owner calls its loadSpriteToImage() when the
        // transfer ends, or its error() if the owner is destroyed first.
        if (ImageDownloader* owner = it->second.Get()) {
            owner->m_waiters.push_back(this);
            return;
        }
        // The owner is gone, so the entry is stale and this request goes on by itself.
        map.erase(it);
    }
    // On a cache hit the downloaded callback still runs, so callers see the same stages as after a
    // transfer.
    if (engine::File::Exists(CacheFile())) {
        if (onDownloadedAction) onDownloadedAction();
        loadSpriteToImage();
        return;
    }
    // The entry is made before the coroutine starts, so a later start() for the same URL finds
    // this transfer and joins it.
    map[*uniqueHash] = this;
    StopAllCoroutines();
    StartCoroutine(Downloader());
}

std::string ImageDownloader::filePath() {
    return engine::Application::persistentDataPath() + "/ImageDownloader/";
}

std::string ImageDownloader::CreateMD5(std::string_view input) {
    return engine::Convert::ToHexString(engine::MD5::ComputeHash(AsciiUnits(input)));
}

// Reports a failure and ends the run. With an error placeholder the end comes through ImageLoader,
// which shows it and then calls finish(); without one finish() is called directly.
void ImageDownloader::error(const std::string& message) {
    success = false;
    if (enableLog) engine::Log::Error(std::string(kTag) + "Error : " + message);
    if (onErrorAction) onErrorAction(message);
    if (errorPlaceholder) {
        StopCoroutine(m_loader);
        m_loader = StartCoroutine(ImageLoader(errorPlaceholder));
    } else {
        finish();
    }
}

void ImageDownloader::SetLoadingImage() {
    Show(loadingPlaceholder);
}

// Downloader's loop stops once the request is done, so the final 100 is reported here. For a
// waiter or a cache hit it is the only progress report.
void ImageDownloader::loadSpriteToImage() {
    progress = 100;
    if (onDownloadProgressChange) onDownloadProgressChange(progress);
    Info(std::string(kTag) + "Downloading progress : " + std::to_string(progress) + "%");
    if (engine::File::Exists(CacheFile())) {
        // An earlier load is stopped first, so that two loads do not draw on the same target. The
        // null texture tells ImageLoader to read the cache file.
        StopCoroutine(m_loader);
        m_loader = StartCoroutine(ImageLoader(nullptr));
    } else {
        error("Loading image file has been failed.");
    }
}

// `decode` chooses a texture request over one for plain bytes; both get the same timeout and size
// limit. Downloader asks for plain bytes, as it writes them to the file undecoded.
std::shared_ptr<engine::HttpRequest> ImageDownloader::ImageRequest(const std::string& url, bool decode) {
    auto request = decode ? engine::HttpRequest::GetTexture(url) : engine::HttpRequest::Get(url);
    request->SetTimeout(DownloadTimeout);
    request->SetMaxBodyBytes(MaxImageBytes);
    return request;
}

engine::Routine ImageDownloader::Downloader() {
    Info(std::string(kTag) + "Download started.");
    auto request = ImageRequest(*url, false);
    request->SendWebRequest();
    while (!request->IsDone()) {
        // The fraction becomes a whole percentage rounded down: 0.427 gives 42.
        progress = static_cast<int32_t>(std::floor(request->downloadProgress() * 100));
        if (onDownloadProgressChange) onDownloadProgressChange(progress);
        Info(std::string(kTag) + "Downloading progress : " + std::to_string(progress) + "%");
        // Giving control back here limits the progress callback to one call per frame.
        co_await engine::NextFrame{};
    }

    // The key is given back before anyone hears of the outcome, so a request made from one of
    // the callbacks finds the file (or starts afresh) instead of waiting on this one forever.
    underProcessImageDownloaderes().erase(*uniqueHash);
    // The engine's client reports an error only together with the end of the transfer, so a
    // failed transfer ends like a finished one that wrote no file: each load below, this
    // downloader's and every waiter's, fails with "Loading image file has been failed.".
    if (request->result() == engine::HttpRequest::Result::Success)
        engine::File::WriteAllBytes(CacheFile(), request->data());
    request.reset();

    if (onDownloadedAction) onDownloadedAction();
    // The list is moved out before any waiter's callback runs, so the loop does not depend on
    // m_waiters, and a later FailWaiters() cannot report to the same waiters again. A waiter
    // destroyed in the meantime yields null and is skipped.
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto& waiter : waiters) {
        if (ImageDownloader* other = waiter.Get()) {
            if (other->onDownloadedAction) other->onDownloadedAction();
            other->loadSpriteToImage();
        }
    }
    loadSpriteToImage();
}

// Shows the given texture, or the decoded cache file when it is null, then fades it in and
// finishes. error() passes its placeholder through here as well.
engine::Routine ImageDownloader::ImageLoader(std::shared_ptr<engine::Texture2D> texture) {
    Info(std::string(kTag) + "Start loading image.");
    if (!texture) {
        auto bytes = engine::File::ReadAllBytes(CacheFile());
        texture = std::make_shared<engine::Texture2D>(2, 2);
        if (!bytes || !texture->LoadImage(*bytes)) {
            // A cache file that is no picture would fail every later request for the URL.
            engine::File::Delete(CacheFile());
            error("Loading image file has been failed.");
            co_return;
        }
    }
    Show(texture);

    if (fadeTime > 0 && targetObj) {
        // The target's alpha, through its image or its renderer's material, set to `to` when
        // given; looked up each time, since either may go meanwhile.
        auto fade = [this](std::optional<float> to) -> std::optional<float> {
            if (!targetObj) return std::nullopt;
            if (rendererType == RendererType::uiImage) {
                auto* image = targetObj->GetComponent<engine::Image>();
                if (!image) return std::nullopt;
                if (to) {
                    engine::Color color = image->color();
                    color.a = *to;
                    image->SetColor(color);
                }
                return image->color().a;
            }
            auto* renderer = targetObj->GetComponent<engine::Renderer>();
            if (!renderer || !renderer->material()) return std::nullopt;
            if (to) renderer->material()->color.a = *to;
            return renderer->material()->color.a;
        };
        // The alpha the target has now is the goal of the fade, so a half-transparent image ends
        // half transparent. An alpha of 0 skips the loop altogether.
        if (const std::optional<float> shown = fade(std::nullopt)) {
            const float finalAlpha = *shown;
            fade(0.0f);
            const double startTime = engine::Time::time();
            float alpha = 0;
            while (alpha < finalAlpha) {
                // With a final alpha of 0.8 and a fadeTime of 2, an elapsed 0.5 gives t = 0.25 and
                // alpha 0.2. The clamp at 1 makes alpha reach finalAlpha exactly, which ends the
                // loop.
                const float t =
                    std::clamp(static_cast<float>((engine::Time::time() - startTime) / fadeTime), 0.0f, 1.0f);
                alpha = finalAlpha * t;
                // A target that has gone ends only the fade; the callbacks and finish() below
                // still run.
                if (!fade(alpha)) break;
                co_await engine::NextFrame{};
            }
        }
    }

    if (OnLoadedAction) OnLoadedAction();
    Info(std::string(kTag) + "Image has been loaded.");
    success = true;
    finish();
}

// The common end of successful and failed runs. The end callback comes after the loaded or error
// callback, and the object outlives it by a short delay.
void ImageDownloader::finish() {
    Info(std::string(kTag) + "Operation has been finished.");
    // Without a digest CacheFile() would name the cache folder itself. That is the case when
    // start() fails one of its first checks.
    if (!cached && uniqueHash) engine::File::Delete(CacheFile());
    if (onEndAction) onEndAction();
    Invoke([this] { destroyer(); }, 0.5);
}

void ImageDownloader::destroyer() {
    Destroy(gameObject());
}

// The component is looked up on every call, and a target or component that no longer exists makes
// this do nothing.
void ImageDownloader::Show(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!targetObj || !texture) return;
    if (rendererType == RendererType::uiImage) {
        if (auto* image = targetObj->GetComponent<engine::Image>()) {
            engine::Rect rect{0, 0, static_cast<float>(texture->width()),
                              static_cast<float>(texture->height())};
            image->sprite = engine::Sprite::Create(texture, rect, {0.5f, 0.5f});
        }
    } else if (rendererType == RendererType::renderer) {
        if (auto* renderer = targetObj->GetComponent<engine::Renderer>())
            if (auto* material = renderer->material()) material->mainTexture = texture;
    }
}

// Each waiter still alive goes through its own error(), so it runs its own callbacks, shows its
// own placeholder and finishes by itself.
void ImageDownloader::FailWaiters(const std::string& message) {
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto& waiter : waiters)
        if (ImageDownloader* other = waiter.Get()) other->error(message);
}

// Before start() has set uniqueHash this is just the folder path, so callers need the digest
// first.
std::string ImageDownloader::CacheFile() const {
    return filePath() + uniqueHash.value_or("");
}

// Progress and setter messages share the enableLog switch with the error line that error() writes
// itself.
void ImageDownloader::Info(const std::string& line) const {
    if (enableLog) engine::Log::Info(line);
}
