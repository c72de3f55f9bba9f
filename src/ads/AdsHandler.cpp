/*
 * Loads and shows banners, interstitials and the rewarded video, moving to the next unit id from
 * inside the failure handlers, and runs the voice-over tick. Awake settles the ids and then
 * requests the first interstitial and the first video, while banners wait for a caller. Each
 * request subscribes its handlers before it calls LoadAd. Banners share one pair of handlers that
 * carry slot and step numbers; the other two formats have a set of handlers for each floor, and
 * each failure handler names the next request. Showing an interstitial or a video also starts a
 * new request from High.
 */
#include "ads/AdsHandler.h"

#include "ads/RemoteValues.h"
#include "audio/SoundManagerTerrorist.h"
#include "core/Persistent.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"

namespace sdk {
// Same names as the service's trace (AdSizeName, AdPositionName), in declaration order.
ENGINE_ENUM(AdSize, "Banner", "SmartBanner", "MediumRectangle")
ENGINE_ENUM(AdPosition, "Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center")
} // namespace sdk

namespace game {

// The op name PlayVoiceOvers is the same text that Awake and the tick itself pass to Invoke, so a
// rename has to change all of them together.
ENGINE_REGISTER(AdsHandler) {
    c.field("bannerIdHigh", &AdsHandler::bannerIdHigh, "\"\"; banner unit on the High floor; empty takes ads.banner.High")
        .field("bannerIdMed", &AdsHandler::bannerIdMed, "\"\"; Medium floor; empty takes ads.banner.Medium")
        .field("bannerIdAll", &AdsHandler::bannerIdAll, "\"\"; All floor; empty takes ads.banner.All")
        .field("intertitialIdHigh", &AdsHandler::intertitialIdHigh, "\"\"; empty takes ads.interstitial.High")
        .field("intertitialIdMed", &AdsHandler::intertitialIdMed, "\"\"; empty takes ads.interstitial.Medium")
        .field("intertitialIdAll", &AdsHandler::intertitialIdAll, "\"\"; empty takes ads.interstitial.All")
        .field("rewardedIdHigh", &AdsHandler::rewardedIdHigh, "\"\"; empty takes ads.rewarded.High")
        .field("rewardedIdMed", &AdsHandler::rewardedIdMed, "\"\"; empty takes ads.rewarded.Medium")
        .field("rewardedIdAll", &AdsHandler::rewardedIdAll, "\"\"; empty takes ads.rewarded.All")
        .field("banner1Size", &AdsHandler::banner1Size, "Banner; run-time state: slot 1's last size")
        .field("banner2Size", &AdsHandler::banner2Size, "Banner; run-time state")
        .field("banner3Size", &AdsHandler::banner3Size, "Banner; run-time state")
        .field("banner1Position", &AdsHandler::banner1Position, "Top; run-time state: slot 1's last position")
        .field("banner2Position", &AdsHandler::banner2Position, "Top; run-time state")
        .field("banner3Position", &AdsHandler::banner3Position, "Top; run-time state")
        .op("PlayVoiceOvers", &AdsHandler::PlayVoiceOvers)
        .op("HideBannerAds", &AdsHandler::HideBannerAds)
        .op("ShowInterstitialAds", &AdsHandler::ShowInterstitialAds)
        .op("ShowRewardedAds", &AdsHandler::ShowRewardedAds)
        .op("RewardUser", &AdsHandler::RewardUser);
}

namespace {

// Indexed by step, 0 to 2, and used only in log lines: a banner in slot 2 at step 1 is logged with
// the suffix A. A further step would need an entry here.
constexpr const char* kBannerSteps[] = {"", "A", "B"};

// A unit id from the settings for a field the data left empty. A value that is not text is
// reported rather than read as an id.
void TakeSetting(std::string& field, const char* key) {
    // An id given in the data wins, and the setting is not even looked up.
    if (!field.empty()) return;
    const nlohmann::json* value = engine::Settings::Find(key);
    // A missing setting is no error: the field stays empty and nothing is logged.
    if (!value) return;
    if (!value->is_string()) {
        engine::Debug::LogWarning(engine::Concat("AdsHandler: setting '", key, "' should be a unit id (text), got ",
                                                 value->dump(), "; left empty"));
        return;
    }
    field = value->get<std::string>();
}

} // namespace

void AdsHandler::Awake() {
    // When the claim fails nothing below runs, so that copy requests no adverts and starts no
    // second voice-over tick.
    if (!ClaimPersistentInstance(this, Instance)) return;
    TakeSetting(bannerIdHigh, "ads.banner.High");
    TakeSetting(bannerIdMed, "ads.banner.Medium");
    TakeSetting(bannerIdAll, "ads.banner.All");
    TakeSetting(intertitialIdHigh, "ads.interstitial.High");
    TakeSetting(intertitialIdMed, "ads.interstitial.Medium");
    TakeSetting(intertitialIdAll, "ads.interstitial.All");
    TakeSetting(rewardedIdHigh, "ads.rewarded.High");
    TakeSetting(rewardedIdMed, "ads.rewarded.Medium");
    TakeSetting(rewardedIdAll, "ads.rewarded.All");

    // The ids have to be settled by now, because the two requests below read them straight from
    // the fields. No banner is requested here.
    sdk::MobileAds::Initialize([] {});
    RequestInterstitialHigh();
    RequestRewardedHigh();
    RemoteValues::Instance().iniliaze();
    Invoke("PlayVoiceOvers", kFirstVoiceOverSeconds);
}

void AdsHandler::OnDestroy() {
    // The video object outlives us; its handlers call into this component.
    UnsubscribeRewarded();
}

// Only the three statics are reset. An AdsHandler that still exists keeps its adverts, its
// subscriptions and its pending tick.
void AdsHandler::ResetStatics() {
    Instance = nullptr;
    isGameStarted = false;
    rewardUserAfterVideoWatch = nullptr;
}

// ---- banners ---------------------------------------------------------------------------------

std::unique_ptr<sdk::BannerView>& AdsHandler::BannerSlot(int slot) {
    // Any number other than 1 or 2 gives the third slot, so callers must keep to 1..3. The owning
    // pointer is returned by reference so that LoadBannerStep can replace the banner in place.
    return slot == 1 ? adBanner1 : slot == 2 ? adBanner2 : adBanner3;
}

sdk::AdSize& AdsHandler::BannerSize(int slot) { return slot == 1 ? banner1Size : slot == 2 ? banner2Size : banner3Size; }

sdk::AdPosition& AdsHandler::BannerPosition(int slot) {
    return slot == 1 ? banner1Position : slot == 2 ? banner2Position : banner3Position;
}

// Step 0 is High, 1 is Medium and anything else is All, the same numbering that the handlers and
// kBannerSteps use.
const std::string& AdsHandler::BannerUnit(int step) const {
    return step == 0 ? bannerIdHigh : step == 1 ? bannerIdMed : bannerIdAll;
}

// Loads one floor into a slot and lets the failure handler carry on from there. If slot 2 fails at
// step 0, HandleBannerFailedToLoad(2, 0) calls this again with step 1 and bannerIdMed; a second
// failure leads to step 2 and bannerIdAll. The size and position are stored before LoadAd because
// that handler reads them back for the next floor.
void AdsHandler::LoadBannerStep(int slot, int step, sdk::AdSize size, sdk::AdPosition position) {
    BannerSize(slot) = size;
    BannerPosition(slot) = position;
    std::unique_ptr<sdk::BannerView>& banner = BannerSlot(slot);
    // This may be the banner whose failed event is running: the service stops raising it once it
    // is destroyed, so deleting it here is safe.
    if (banner) banner->Destroy();
    banner = std::make_unique<sdk::BannerView>(BannerUnit(step), size, position);
    // The handlers capture slot and step by value, so each event reports the floor it was loaded
    // for, even after the slot has moved on. They are attached before LoadAd so that an event
    // raised during that call is not missed.
    banner->OnAdLoaded.Subscribe([this, slot, step] { HandleBannerLoaded(slot, step); });
    banner->OnAdFailedToLoad.Subscribe(
        [this, slot, step](const std::string& message) { HandleBannerFailedToLoad(slot, step, message); });
    banner->LoadAd();
}

void AdsHandler::HandleBannerLoaded(int slot, int step) {
    engine::Debug::Log("Banner", slot, kBannerSteps[step], " HandleAdLoaded event received.");
}

void AdsHandler::HandleBannerFailedToLoad(int slot, int step, const std::string& message) {
    engine::Debug::Log("Banner", slot, kBannerSteps[step], " Failed to load: ", message);
    // Step 2 is the last floor. After it fails the banner object stays in its slot, and nothing
    // retries until a caller loads that slot again.
    if (step < 2) LoadBannerStep(slot, step + 1, BannerSize(slot), BannerPosition(slot));
}

void AdsHandler::ShowBanner(int slot, sdk::AdSize size, sdk::AdPosition position) {
    if (auto& banner = BannerSlot(slot)) banner->Show();
    LoadBannerStep(slot, 0, size, position);
}

void AdsHandler::ShowBanner1(sdk::AdSize size, sdk::AdPosition position) { ShowBanner(1, size, position); }
void AdsHandler::ShowBanner2(sdk::AdSize size, sdk::AdPosition position) { ShowBanner(2, size, position); }
void AdsHandler::ShowBanner3(sdk::AdSize size, sdk::AdPosition position) { ShowBanner(3, size, position); }
// In this group a name without a letter starts at High, the suffix A at Medium and B at All. The
// start also sets how much fallback is left: a load begun at A can only fall to All, and one begun
// at B has none.
void AdsHandler::LoadBanner1(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(1, 0, size, position); }
void AdsHandler::LoadBanner1A(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(1, 1, size, position); }
void AdsHandler::LoadBanner1B(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(1, 2, size, position); }
void AdsHandler::LoadBanner2(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(2, 0, size, position); }
// Despite its name this only loads, as do the other Show methods ending in A or B: they go
// straight to LoadBannerStep and never call Show.
void AdsHandler::ShowBanner2A(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(2, 1, size, position); }
void AdsHandler::ShowBanner2B(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(2, 2, size, position); }
void AdsHandler::LoadBanner3(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(3, 0, size, position); }
void AdsHandler::ShowBanner3A(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(3, 1, size, position); }
void AdsHandler::ShowBanner3B(sdk::AdSize size, sdk::AdPosition position) { LoadBannerStep(3, 2, size, position); }

void AdsHandler::HideBannerAds() {
    for (int slot = 1; slot <= 3; ++slot)
        if (auto& banner = BannerSlot(slot)) banner->Hide();
}

// ---- interstitial ----------------------------------------------------------------------------

void AdsHandler::RequestInterstitial(const std::string& unitId, void (AdsHandler::*loaded)(),
                                     void (AdsHandler::*failed)(const std::string&)) {
    // Assigning the new object destroys the one held before, so only one interstitial is kept at a
    // time. The two subscription ids belong to this object, and DropInterstitial needs them to
    // detach from it.
    interstitialAd = std::make_unique<sdk::InterstitialAd>(unitId);
    interstitialLoadedId_ = interstitialAd->OnAdLoaded.Subscribe([this, loaded] { (this->*loaded)(); });
    interstitialFailedId_ =
        interstitialAd->OnAdFailedToLoad.Subscribe([this, failed](const std::string& message) { (this->*failed)(message); });
    interstitialAd->LoadAd();
}

// Called from the stored interstitial's own failed event: the service's alive() check ends that
// event once the object is gone, and nothing here touches it after the reset.
void AdsHandler::DropInterstitial() {
    if (!interstitialAd) return;
    interstitialAd->OnAdLoaded.Unsubscribe(interstitialLoadedId_);
    interstitialAd->OnAdFailedToLoad.Unsubscribe(interstitialFailedId_);
    interstitialAd.reset();
}

void AdsHandler::RequestInterstitialHigh() {
    RequestInterstitial(intertitialIdHigh, &AdsHandler::HandleInterstitialHighLoaded,
                        &AdsHandler::HandleInterstitialHighFailedToLoad);
}

void AdsHandler::RequestInterstitialMedium() {
    RequestInterstitial(intertitialIdMed, &AdsHandler::HandleInterstitialMediumLoaded,
                        &AdsHandler::HandleInterstitialMediumFailedToLoad);
}

void AdsHandler::RequestInterstitialAll() {
    RequestInterstitial(intertitialIdAll, &AdsHandler::HandleInterstitialAllLoaded,
                        &AdsHandler::HandleInterstitialAllFailedToLoad);
}

void AdsHandler::HandleInterstitialHighLoaded() { engine::Debug::Log("InterstitialHighAdLoaded event received."); }

// The fallback runs through the handlers: this one requests Medium, Medium's requests All, and
// All's only logs. A new floor therefore needs its own request and handlers, and the link before
// it has to be changed.
void AdsHandler::HandleInterstitialHighFailedToLoad(const std::string& message) {
    engine::Debug::Log("InterstitialHigh Failed to load: ", message);
    DropInterstitial();
    RequestInterstitialMedium();
}

void AdsHandler::HandleInterstitialMediumLoaded() { engine::Debug::Log("InterstitialMediumAdLoaded event received."); }

void AdsHandler::HandleInterstitialMediumFailedToLoad(const std::string& message) {
    engine::Debug::Log("InterstitialMedium Failed to load: ", message);
    DropInterstitial();
    RequestInterstitialAll();
}

void AdsHandler::HandleInterstitialAllLoaded() { engine::Debug::Log("InterstitialAllAdLoaded event received."); }

// The last floor: the failed interstitial stays stored, and showing it shows nothing.
void AdsHandler::HandleInterstitialAllFailedToLoad(const std::string& message) {
    engine::Debug::Log("InterstitialAll Failed to load: ", message);
}

// The overlay is found by position, so placing another child in front of it would switch that
// child on and off instead. Null means the object has no children, and both callers test for it.
engine::GameObject* AdsHandler::LoadingOverlay() const {
    return transform().childCount() > 0 ? &transform().GetChild(0)->gameObject() : nullptr;
}

// A missing overlay does not hold up the advert; the wait and the show still take place.
void AdsHandler::ShowInterstitialAds() {
    if (engine::GameObject* overlay = LoadingOverlay()) overlay->SetActive(true);
    StartCoroutine("HideLoadingAd", HideLoadingAd());
}

// Overlay and interstitial are both looked up after the wait, not before it. A load that fails
// during that half second can have dropped the interstitial or replaced it with the next floor's,
// and a pointer taken earlier would then dangle.
engine::Routine AdsHandler::HideLoadingAd() {
    co_await engine::Wait{kLoadingOverlaySeconds};
    if (engine::GameObject* overlay = LoadingOverlay()) overlay->SetActive(false);
    if (interstitialAd) interstitialAd->Show();
    // The shown one stays on screen until closed although the next one replaces it here.
    RequestInterstitialHigh();
}

// ---- rewarded video --------------------------------------------------------------------------

// The video object is shared and keeps its handlers across loads, so the last floor's handlers go
// before the next floor's come: otherwise a reload from High after a successful load would leave
// two reward handlers and one watched video would reward twice.
void AdsHandler::RequestRewarded(const std::string& unitId, void (AdsHandler::*loaded)(),
                                 void (AdsHandler::*failed)(const std::string&),
                                 void (AdsHandler::*rewarded)(double, const std::string&)) {
    UnsubscribeRewarded();
    rewardAds = &sdk::RewardBasedVideoAd::Instance();
    // The three ids are kept together so that UnsubscribeRewarded can remove exactly these
    // handlers from the shared object. LoadAd comes last, once all three are in place.
    rewardedSubscription_.loaded = rewardAds->OnAdLoaded.Subscribe([this, loaded] { (this->*loaded)(); });
    rewardedSubscription_.failed =
        rewardAds->OnAdFailedToLoad.Subscribe([this, failed](const std::string& message) { (this->*failed)(message); });
    rewardedSubscription_.rewarded = rewardAds->OnAdRewarded.Subscribe(
        [this, rewarded](double amount, const std::string& type) { (this->*rewarded)(amount, type); });
    rewardAds->LoadAd(unitId);
}

void AdsHandler::UnsubscribeRewarded() {
    // The loaded id stands for all three, as RequestRewarded sets them together, and zero means
    // nothing is subscribed. That makes a repeated call harmless: a failure handler unsubscribes,
    // and the request it then makes does so again.
    if (rewardedSubscription_.loaded == 0) return;
    auto& video = sdk::RewardBasedVideoAd::Instance();
    video.OnAdLoaded.Unsubscribe(rewardedSubscription_.loaded);
    video.OnAdFailedToLoad.Unsubscribe(rewardedSubscription_.failed);
    video.OnAdRewarded.Unsubscribe(rewardedSubscription_.rewarded);
    // Back to zeros, so that the next call returns at once instead of removing old ids a second
    // time.
    rewardedSubscription_ = {};
}

void AdsHandler::RequestRewardedHigh() {
    RequestRewarded(rewardedIdHigh, &AdsHandler::HandleRewardHighBasedVideoLoaded,
                    &AdsHandler::HandleRewardHighBasedVideoFailedToLoad, &AdsHandler::HandleRewardAdHighBasedVideoRewarded);
}

void AdsHandler::RequestRewardedMedium() {
    RequestRewarded(rewardedIdMed, &AdsHandler::HandleRewardMediumBasedVideoLoaded,
                    &AdsHandler::HandleRewardMediumVideoFailedToLoad, &AdsHandler::HandleRewardAdMediumBasedVideoRewarded);
}

void AdsHandler::RequestRewardedAll() {
    RequestRewarded(rewardedIdAll, &AdsHandler::HandleRewardAllBasedVideoLoaded,
                    &AdsHandler::HandleRewardAllBasedVideoFailedToLoad, &AdsHandler::HandleRewardAdAllBasedVideoRewarded);
}

void AdsHandler::HandleRewardHighBasedVideoLoaded() {
    engine::Debug::Log("HandleRewardHighBasedVideoLoaded event received.");
}

// As with the interstitial, each failure leads to the next floor. rewardAds is null only briefly,
// since RequestRewardedMedium points it at the shared object again.
void AdsHandler::HandleRewardHighBasedVideoFailedToLoad(const std::string& message) {
    engine::Debug::Log("HandleRewardHighBasedVideoFailedToLoad event received with message: ", message);
    UnsubscribeRewarded();
    rewardAds = nullptr;
    RequestRewardedMedium();
}

void AdsHandler::HandleRewardAdHighBasedVideoRewarded(double amount, const std::string& type) { LogReward(amount, type); }

void AdsHandler::HandleRewardMediumBasedVideoLoaded() {
    engine::Debug::Log("HandleRewardMediumBasedVideoLoaded event received.");
}

void AdsHandler::HandleRewardMediumVideoFailedToLoad(const std::string& message) {
    engine::Debug::Log("HandleRewardMediumBasedVideoFailedToLoad event received with message: ", message);
    UnsubscribeRewarded();
    rewardAds = nullptr;
    RequestRewardedAll();
}

void AdsHandler::HandleRewardAdMediumBasedVideoRewarded(double amount, const std::string& type) {
    LogReward(amount, type);
}

void AdsHandler::HandleRewardAllBasedVideoLoaded() { engine::Debug::Log("HandleRewardAllBasedVideoLoaded event received."); }

// The last floor: the handlers stay subscribed and rewardAds stays set. Nothing more is requested
// until ShowRewardedAds starts again from High.
void AdsHandler::HandleRewardAllBasedVideoFailedToLoad(const std::string& message) {
    engine::Debug::Log("HandleRewardAllBasedVideoFailedToLoad event received with message: ", message);
}

void AdsHandler::HandleRewardAdAllBasedVideoRewarded(double amount, const std::string& type) { LogReward(amount, type); }

// The amount and type from the service are only logged. What the player receives is decided by the
// callback that RewardUser runs.
void AdsHandler::LogReward(double amount, const std::string& type) {
    engine::Debug::Log("HandleRewardBasedVideoRewarded event received for ", engine::FormatNumber(amount), " ", type);
    RewardUser();
}

// The new request swaps the handlers straight after Show, so a reward raised later arrives through
// the High handler even when the video came from All. It makes no difference to the player,
// because all three reward handlers end in LogReward.
void AdsHandler::ShowRewardedAds() {
    if (rewardAds) rewardAds->Show();
    RequestRewardedHigh();
}

// The callback is not cleared after it has run, so the next watched video runs it again unless its
// owner replaces or clears it. With none set, only the log line is written.
void AdsHandler::RewardUser() {
    // A copy: the callback may replace or clear the one it was called through.
    if (auto reward = rewardUserAfterVideoWatch) reward();
    engine::Debug::Log("Wow Rewarded to player successfully!");
}

// ---- voice-overs -----------------------------------------------------------------------------

void AdsHandler::PlayVoiceOvers() {
    // isGameStarted is read only at the tick. With ticks at about 50, 150 and 250 s, a mission
    // started at 60 s gets its first voice at 150 s.
    if (SoundManagerTerrorist* sound = SoundManagerTerrorist::Instance.get()) {
        if (isGameStarted) {
            sound->PlaySFXSound(true);
            PlayRandomVoices();
        } else {
            sound->PlaySFXSound(false);
        }
    }
    // Each tick books the next one. This stands outside both tests so that the chain goes on in
    // the menus and while there is no sound manager; inside them, the first quiet tick would end
    // the voices for good.
    Invoke("PlayVoiceOvers", kVoiceOverRepeatSeconds);
}

void AdsHandler::PlayRandomVoices() {
    // Looked up again because this method is static and public, and can be called without the
    // check in PlayVoiceOvers.
    SoundManagerTerrorist* sound = SoundManagerTerrorist::Instance.get();
    if (!sound) return;
    // The upper bound is exclusive and default plays the sixth voice. A seventh would need both a
    // bound of 8 and a case of its own.
    switch (engine::Random::Range(1, 7)) {  // 1..6
        case 1: sound->PlayVoice1(); break;
        case 2: sound->PlayVoice2(); break;
        case 3: sound->PlayVoice3(); break;
        case 4: sound->PlayVoice4(); break;
        case 5: sound->PlayVoice5(); break;
        default: sound->PlayVoice6(); break;
    }
}

} // namespace game
