#pragma once
// The advertising service: banners, interstitials and the shared rewarded video over a simulated
// network. A load completes kLoadDelay seconds of real time after it was asked for, inside Pump(),
// and succeeds unless failing is set for its kind and floor. A unit id's floor is the settings key
// that holds it (`ads.banner.High` = "banner-high" puts "banner-high" on High); an id no setting
// holds is on the All floor. Failing comes from the settings `ads.fail.KIND.FLOOR`, overridden by
// the automation (`set ads.fail.KIND.FLOOR true`), and is decided when the load is asked for.
//
// Every call and callback writes one engine::Trace::Ads line, "KIND VERB [unit=ID] [size=SIZE]
// [position=POSITION] [message=TEXT]". Opening and started are announced by the `show` line; a
// closed interstitial or video writes `hide`; a show with nothing loaded writes
// `show ... message="not loaded"` and opens nothing.
//
// Callbacks run on the main thread: loads and openings inside Pump(), a reward and a close inside
// the automation command that caused them. An ad object that goes away (destructor or Destroy)
// gets no more callbacks; a destroyed banner leaves the screen, while an interstitial whose object
// is deleted after Show stays on screen until closed. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdk {

enum class AdSize { Banner, SmartBanner, MediumRectangle };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// The name the trace prints: "Banner", "SmartBanner", "MediumRectangle".
const char* AdSizeName(AdSize size);
/// The name the trace prints: "Top", "BottomLeft", ...
const char* AdPositionName(AdPosition position);

/// A list of handlers that can be unsubscribed one by one; the service raises it.
template <class... Args>
class AdEvent {
public:
    /// Returns an id for Unsubscribe.
    int Subscribe(std::function<void(Args...)> handler) {
        handlers_.emplace_back(nextId_, std::move(handler));
        return nextId_++;
    }
    void Unsubscribe(int id) { std::erase_if(handlers_, [id](const auto& h) { return h.first == id; }); }
    void Clear() { handlers_.clear(); }
    size_t count() const { return handlers_.size(); }

    /// Calls the handlers in subscription order while alive() holds; one unsubscribed by an
    /// earlier handler is skipped. alive() guards against a handler deleting this event's owner.
    template <class Alive>
    void Raise(const Alive& alive, const Args&... args) const {
        const auto snapshot = handlers_;  // a copy: handlers may subscribe, unsubscribe or delete us
        for (const auto& [id, fn] : snapshot) {
            if (!alive()) return;
            if (Subscribed(id)) fn(args...);
        }
    }

private:
    bool Subscribed(int id) const {
        for (const auto& h : handlers_)
            if (h.first == id) return true;
        return false;
    }
    std::vector<std::pair<int, std::function<void(Args...)>>> handlers_;
    int nextId_ = 1;
};

namespace detail {
struct AdCore;
}

class MobileAds {
public:
    /// Starts the service; onInitialized runs inside the next Pump().
    static void Initialize(std::function<void()> onInitialized);
    /// Once a frame, main thread: delivers every load whose completion time has come, and openings.
    static void Pump();
    /// Registers the "ads.fail." values and the "ads" command; main thread, once at start-up.
    static void RegisterAutomation();
    /// Forgets pending loads, what is on screen, failure overrides, hooks and the rewarded video's handlers.
    static void Reset();

    /// Seconds of real time between a load request and its completion.
    static constexpr double kLoadDelay = 0.2;
    /// The message of a load that fails because its floor is set to fail.
    static constexpr const char* kNoFillMessage = "No fill";
};

/// A banner; it appears once loaded, unless hidden.
class BannerView {
public:
    /// Writes `banner create`.
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;

    /// Asks for an ad; OnAdLoaded or OnAdFailedToLoad follows.
    void LoadAd();
    /// Puts the banner on screen (at once if loaded, else when it loads).
    void Show();
    /// Takes it off screen; it stays loaded.
    void Hide();
    /// Removes it for good: off screen, pending loads dropped, no more callbacks.
    void Destroy();
    /// On screen: loaded, not hidden, not destroyed.
    bool isShowing() const;
    const std::string& unitId() const;

private:
    std::shared_ptr<detail::AdCore> core_;
};

/// A full-screen advert that counts as on screen from Show until it is closed.
class InterstitialAd {
public:
    /// Writes `interstitial create`.
    explicit InterstitialAd(std::string unitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;

    /// Asks for an ad; OnAdLoaded or OnAdFailedToLoad follows.
    void LoadAd();
    /// Loaded and not yet shown.
    bool IsLoaded() const;
    /// Opens the loaded ad (OnAdOpening in the next Pump); it stays on screen until closed.
    void Show();
    /// Drops it: off screen without OnAdClosed, pending loads dropped, no more callbacks.
    void Destroy();
    const std::string& unitId() const;

private:
    std::shared_ptr<detail::AdCore> core_;
};

/// The one rewarded-video object; each LoadAd names its unit id.
class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdStarted;
    AdEvent<double, std::string> OnAdRewarded;
    AdEvent<> OnAdClosed;

    /// Asks for a video of unitId; OnAdLoaded or OnAdFailedToLoad follows.
    void LoadAd(const std::string& unitId);
    /// A video is loaded and not yet shown.
    bool IsLoaded() const;
    /// Plays the loaded video (OnAdOpening, OnAdStarted in the next Pump) until `ads close`.
    void Show();

private:
    RewardBasedVideoAd();
    std::shared_ptr<detail::AdCore> core_;
    friend class MobileAds;
};

/// What is on screen, for the windowed backend's placeholders.
struct AdsOverlay {
    struct Banner {
        std::string unitId;
        AdSize size;
        AdPosition position;
    };
    std::vector<Banner> banners;  // showing banners, oldest first
    std::string interstitial;     // unit id of the interstitial on screen, empty when none
    std::string rewarded;         // unit id of the video on screen, empty when none
};

/// The banners, interstitial and video on screen now.
AdsOverlay AdsOverlayState();

} // namespace sdk
