#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/RendererType.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/image/Forward.h"
#include "engine/net/http/Forward.h"
#include "engine/ui/Forward.h"

// Shows a remote picture on an image widget or a renderer's material, through a disk cache
// under the data folder named by the MD5 digest of the normalized URL. One short-lived object
// per request: configure it with the chained setters, start it, and it destroys itself half a
// second after it has finished. Requests for a URL whose transfer is already running wait for
// that transfer instead of starting a second one. Frame thread only.
//
//     ImageDownloader::get()->load(url)->setCached(true)->into(image)->setFadeTime(0.05f)->start();
class ImageDownloader : public engine::Component {
    ENGINE_COMPONENT(ImageDownloader)

public:
    using Action = std::function<void()>;

    bool enableLog = false;
    float fadeTime = 1;
    bool cached = true;
    RendererType rendererType = RendererType::none;
    engine::Ref<engine::GameObject> targetObj;
    std::optional<std::string> url;
    std::shared_ptr<engine::Texture2D> loadingPlaceholder;
    std::shared_ptr<engine::Texture2D> errorPlaceholder;
    Action onStartAction;
    Action onDownloadedAction;
    Action OnLoadedAction;
    Action onEndAction;
    std::function<void(int32_t)> onDownloadProgressChange;
    std::function<void(const std::string&)> onErrorAction;
    std::optional<std::string> uniqueHash;
    int32_t progress = 0;
    bool success = false;

    // Every remote image, this downloader's and the app's others: seconds for the whole
    // download, and the most bytes accepted (deployment settings).
    static inline int DownloadTimeout = 30;
    static inline std::size_t MaxImageBytes = 8 << 20;
    // A request for a remote image under those limits.
    static std::shared_ptr<engine::HttpRequest> ImageRequest(const std::string& url, bool decode);

    // A new object "ImageDownloader" in the active scene carrying a new downloader.
    static ImageDownloader* get();

    ImageDownloader* load(std::optional<std::string> url);
    ImageDownloader* setFadeTime(float fadeTime);
    ImageDownloader* into(engine::Image* image);
    ImageDownloader* into(engine::Renderer* renderer);
    ImageDownloader* withStartAction(Action action);
    ImageDownloader* withDownloadedAction(Action action);
    ImageDownloader* withDownloadProgressChangedAction(std::function<void(int32_t)> action);
    ImageDownloader* withLoadedAction(Action action);
    ImageDownloader* withErrorAction(std::function<void(const std::string&)> action);
    ImageDownloader* withEndAction(Action action);
    ImageDownloader* setEnableLog(bool enableLog);
    ImageDownloader* setLoadingPlaceholder(std::shared_ptr<engine::Texture2D> placeholder);
    ImageDownloader* setErrorPlaceholder(std::shared_ptr<engine::Texture2D> placeholder);
    ImageDownloader* setCached(bool cached);

    void start();

    // The cache folder: the persistent data folder followed by "/ImageDownloader/".
    static std::string filePath();
    // 32 upper-case hex digits of the MD5 of the text's characters as ASCII ('?' for others).
    static std::string CreateMD5(std::string_view input);

protected:
    void OnDestroy() override;

private:
    void error(const std::string& message);
    void SetLoadingImage();
    void loadSpriteToImage();
    engine::Routine Downloader();
    engine::Routine ImageLoader(std::shared_ptr<engine::Texture2D> texture);
    void finish();
    void destroyer();

    void Show(const std::shared_ptr<engine::Texture2D>& texture);
    // Ends the requests that wait on this one's transfer when this one is destroyed during it.
    void FailWaiters(const std::string& message);
    std::string CacheFile() const;
    void Info(const std::string& line) const;

    // Keys whose transfer is running, with the downloader running it.
    static std::map<std::string, engine::WeakRef<ImageDownloader>>& underProcessImageDownloaderes();

    std::vector<engine::WeakRef<ImageDownloader>> m_waiters;
    engine::Coroutine m_loader;
};
