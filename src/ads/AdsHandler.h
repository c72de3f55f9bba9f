#pragma once
// The advert manager. It lives for the whole process (one copy in every scene that can be loaded
// first; see core/Persistent.h) and keeps three banner slots, the current interstitial and the
// shared rewarded video. Every load walks the floors from the best-paying down, High, Medium, All:
// a failed load only logs and asks the next floor, so no advert failure ever reaches the player.
//
// The first child of its object is the loading overlay shown for a moment before an interstitial.
// It also drives the in-game voice-overs: a tick 50 s after start-up and every 100 s after.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/Ads.h"

namespace game {

class AdsHandler : public engine::Behaviour {
    ENGINE_COMPONENT(AdsHandler, engine::Behaviour)
public:
    static inline engine::Ref<AdsHandler> Instance;
    /// True while a mission is being played; the mission manager writes it.
    static inline bool isGameStarted = false;
    /// Run once a rewarded video has been watched to the end; set by whoever offered the reward.
    static inline std::function<void()> rewardUserAfterVideoWatch;

    static constexpr float kFirstVoiceOverSeconds = 50;
    static constexpr float kVoiceOverRepeatSeconds = 100;
    static constexpr double kLoadingOverlaySeconds = 0.5;

    // Unit ids; one left empty in data takes its setting (ads.banner.High, ...) at Awake.
    std::string bannerIdHigh, bannerIdMed, bannerIdAll;
    std::string intertitialIdHigh, intertitialIdMed, intertitialIdAll;
    std::string rewardedIdHigh, rewardedIdMed, rewardedIdAll;

    std::unique_ptr<sdk::BannerView> adBanner1, adBanner2, adBanner3;
    // What each slot last asked for: a failed floor asks the next one with the same.
    sdk::AdSize banner1Size = sdk::AdSize::Banner, banner2Size = sdk::AdSize::Banner,
                banner3Size = sdk::AdSize::Banner;
    sdk::AdPosition banner1Position = sdk::AdPosition::Top, banner2Position = sdk::AdPosition::Top,
                    banner3Position = sdk::AdPosition::Top;
    std::unique_ptr<sdk::InterstitialAd> interstitialAd;
    sdk::RewardBasedVideoAd* rewardAds = nullptr;  // the service's one video object once asked for

    void Awake() override;
    void OnDestroy() override;

    // Banners. Each slot's steps load its High, Medium and All unit.
    void ShowBanner1(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner2(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner3(sdk::AdSize size, sdk::AdPosition position);
    void LoadBanner1(sdk::AdSize size, sdk::AdPosition position);
    void LoadBanner1A(sdk::AdSize size, sdk::AdPosition position);
    void LoadBanner1B(sdk::AdSize size, sdk::AdPosition position);
    void LoadBanner2(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner2A(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner2B(sdk::AdSize size, sdk::AdPosition position);
    void LoadBanner3(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner3A(sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner3B(sdk::AdSize size, sdk::AdPosition position);
    /// Hides every slot's banner; they stay loaded in their slots.
    void HideBannerAds();

    // Interstitial.
    void RequestInterstitialHigh();
    void RequestInterstitialMedium();
    void RequestInterstitialAll();
    /// Shows the loading overlay, and half a second of game time later the interstitial, then loads the next.
    void ShowInterstitialAds();

    // Rewarded video.
    void RequestRewardedHigh();
    void RequestRewardedMedium();
    void RequestRewardedAll();
    /// Plays the loaded video, if any, and loads the next one from High.
    void ShowRewardedAds();
    void RewardUser();

    /// The voice-over tick: voices while a mission is played, silence in the menus.
    void PlayVoiceOvers();
    static void PlayRandomVoices();

    /// Back to a fresh process's statics (tests, the automation driver's fresh run).
    static void ResetStatics();

private:
    struct RewardedSubscription {
        int loaded = 0, failed = 0, rewarded = 0;
    };

    std::unique_ptr<sdk::BannerView>& BannerSlot(int slot);
    sdk::AdSize& BannerSize(int slot);
    sdk::AdPosition& BannerPosition(int slot);
    const std::string& BannerUnit(int step) const;
    void LoadBannerStep(int slot, int step, sdk::AdSize size, sdk::AdPosition position);
    void ShowBanner(int slot, sdk::AdSize size, sdk::AdPosition position);
    void HandleBannerLoaded(int slot, int step);
    void HandleBannerFailedToLoad(int slot, int step, const std::string& message);

    void RequestInterstitial(const std::string& unitId, void (AdsHandler::*loaded)(),
                             void (AdsHandler::*failed)(const std::string&));
    void DropInterstitial();
    void HandleInterstitialHighLoaded();
    void HandleInterstitialHighFailedToLoad(const std::string& message);
    void HandleInterstitialMediumLoaded();
    void HandleInterstitialMediumFailedToLoad(const std::string& message);
    void HandleInterstitialAllLoaded();
    void HandleInterstitialAllFailedToLoad(const std::string& message);
    engine::GameObject* LoadingOverlay() const;
    engine::Routine HideLoadingAd();

    void RequestRewarded(const std::string& unitId, void (AdsHandler::*loaded)(),
                         void (AdsHandler::*failed)(const std::string&),
                         void (AdsHandler::*rewarded)(double, const std::string&));
    void UnsubscribeRewarded();
    void HandleRewardHighBasedVideoLoaded();
    void HandleRewardHighBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardAdHighBasedVideoRewarded(double amount, const std::string& type);
    void HandleRewardMediumBasedVideoLoaded();
    void HandleRewardMediumVideoFailedToLoad(const std::string& message);
    void HandleRewardAdMediumBasedVideoRewarded(double amount, const std::string& type);
    void HandleRewardAllBasedVideoLoaded();
    void HandleRewardAllBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardAdAllBasedVideoRewarded(double amount, const std::string& type);
    void LogReward(double amount, const std::string& type);

    int interstitialLoadedId_ = 0, interstitialFailedId_ = 0;
    RewardedSubscription rewardedSubscription_;
};

} // namespace game
