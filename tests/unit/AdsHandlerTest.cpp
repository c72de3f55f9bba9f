// The advert manager over the local advert service: floor fallbacks of banners, interstitials and
// the rewarded video, the loading overlay, rewards, the voice-over tick and the persistent prefab.
#include "ads/AdsHandler.h"
#include "platform/engine/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "ads/RemoteValues.h"
#include "audio/SoundManagerTerrorist.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Trace.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/Services.h"

using namespace engine;
using game::AdsHandler;
using game::SoundManagerTerrorist;
using sdk::AdPosition;
using sdk::AdSize;

namespace {

// Compile-time source path, which lets the last test find the assets and fixture scenes from any
// working directory.
const std::filesystem::path kSource = LONGSHOT_SOURCE_DIR;

// Gives each test a reset engine and records two streams of text: console lines in logs_ and
// advert trace lines in ads_. A test builds the manager with MakeAds, steps frames so that loads
// can finish, then compares the recorded lines with the expected sequence.
class AdsHandlerTest : public enginetest::EngineTest {
protected:
    // Also called from inside tests, after a TearDown, to start each row of a case table afresh.
    // It must therefore stay repeatable within one fixture object.
    void SetUp() override {
        EngineTest::SetUp();
        Clean();
        // The unit ids must be set before MakeAds, since the manager takes them from the settings.
        // Each id spells out its kind and floor, so a trace line such as "unit=inter-med" tells
        // which floor was asked.
        Settings::Set("ads", {{"banner", {{"High", "banner-high"}, {"Medium", "banner-med"}, {"All", "banner-all"}}},
                              {"interstitial", {{"High", "inter-high"}, {"Medium", "inter-med"}, {"All", "inter-all"}}},
                              {"rewarded", {{"High", "rw-high"}, {"Medium", "rw-med"}, {"All", "rw-all"}}}});
        Clock::SetUtcSeconds(1'700'000'000);
        // The voice-overs are heard only with the sound switch on.
        engine::PlayerPrefs::SetInt("soundPref", 1);
        FrameHooks hooks;
        // Advert events are delivered by pumping the services. Hooking the pump into the frame
        // loop is why tests have to step frames before a load result shows up.
        hooks.pollInput = [] { sdk::Services::Pump(); };
        // The null device gets the hooks before they are handed to the engine, so anything it
        // installs in them takes effect.
        AudioMixer::InstallNullDevice(hooks);
        Engine::SetHooks(hooks);
        // The remote-configuration report comes from its worker thread.
        logSink_ = Debug::AddSink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(mutex_);
            logs_.push_back(line);
        });
        // Both sinks capture this fixture, so TearDown has to remove them before the object goes
        // away.
        adsSink_ = Trace::AddSink([this](TraceChannel channel, const std::string& line) {
            std::lock_guard lock(mutex_);
            if (channel == TraceChannel::Ads) ads_.push_back(line);
        });
    }
    // The sinks go last, so lines written during the clean-up are still recorded. Neither list is
    // emptied here or in SetUp: a test that restarts the fixture itself carries over any lines it
    // has not taken.
    void TearDown() override {
        EngineTest::TearDown();
        Engine::SetHooks({});
        Clean();
        Debug::RemoveSink(logSink_);
        Trace::RemoveSink(adsSink_);
    }
    // Resets process-wide state, which would otherwise leak from one test into the next. Running
    // it before and after a test also covers whatever ran earlier in the same process.
    static void Clean() {
        sdk::Services::Reset();
        game::RemoteValues::Reset();
        // Tests set the static reward callback, with references to their own locals, and the
        // static isGameStarted flag. Neither may outlive the test that set it.
        AdsHandler::ResetStatics();
        Settings::Clear();
        AudioMixer::Reset();
        Clock::Reset();
        // A fixed seed makes draws from the engine's generator repeat from run to run.
        Random::InitState(1);
        Assets::ClearSceneFolders();
        Assets::SetRoot({});
    }

    /// The manager as its prefab builds it: the loading overlay is its first child, inactive.
    static AdsHandler* MakeAds() {
        GameObject* go = World::Get().CreateGameObject("AdvertManager");
        GameObject* overlay = World::Get().CreateGameObject("LoadingAd");
        overlay->transform().SetParent(&go->transform());
        overlay->SetActive(false);
        // The component is added last, when the overlay is already child 0, so the manager can
        // find it as soon as it starts.
        return go->AddComponent<AdsHandler>();
    }
    static GameObject& Overlay(AdsHandler& ads) { return ads.transform().GetChild(0)->gameObject(); }

    /// Long enough for a load to fall through all three floors (0.2 s of real time each).
    static void Settle() { Frames(60); }
    // Makes one floor answer "No fill", or fill again when `on` is false: Fail("banner.High") sets
    // ads.fail.banner.High. Call it after SetUp, which clears the settings.
    static void Fail(const std::string& kindAndFloor, bool on = true) { Settings::Set("ads.fail." + kindAndFloor, on); }
    // Drives the advert service through the "ads" automation command, for example {"reward", "10",
    // "coins"} or {"close"}. A failed ASSERT returns from this helper alone; the calling test
    // carries on.
    static void AdsCommand(const std::vector<std::string>& words) {
        std::string err;
        const auto* command = AutomationHooks::FindCommand("ads");
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE((*command)(words, err)) << err;
    }

    /// Console lines containing `filter`, taken (later calls see only newer ones).
    std::vector<std::string> TakeLogs(const std::string& filter) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& line : logs_)
            if (line.find(filter) != std::string::npos) out.push_back(line);
        // Drops the lines that did not match as well. A test needing two kinds of line from the
        // same stretch must take them with one filter or count them first; TakeLogs("") simply
        // empties the list.
        logs_.clear();
        return out;
    }
    std::vector<std::string> TakeAds(const std::string& filter = "") {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& line : ads_)
            if (line.find(filter) != std::string::npos) out.push_back(line);
        ads_.clear();
        return out;
    }
    // Counts lines containing the text and leaves the list as it is, unlike TakeAds.
    size_t CountAds(const std::string& text) {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count_if(ads_.begin(), ads_.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    // Compares whole lines, not substrings, so the text must be the complete console line.
    size_t CountLogs(const std::string& text) {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(logs_.begin(), logs_.end(), text));
    }

    // Guards logs_ and ads_, because a sink may be called from a worker thread while the test
    // reads them.
    std::mutex mutex_;
    std::vector<std::string> logs_, ads_;
    int logSink_ = 0, adsSink_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(AdsHandlerTest, BannerSlotsFallToTheNextFloorKeepingSizeAndPosition) {
    using Show = void (AdsHandler::*)(AdSize, AdPosition);
    // Indexed by slot number minus one.
    const Show shows[] = {&AdsHandler::ShowBanner1, &AdsHandler::ShowBanner2, &AdsHandler::ShowBanner3};
    struct Case {
        int slot;
        std::vector<std::string> failing;
        Lines logs;
        std::string unit;  // the slot's banner at the end
        bool showing;
    };
    // The expected lines show the floor by suffix: none for High, A for Medium, B for All. In the
    // last row only Medium fails, but High fills first, so Medium is not asked and the unit stays
    // banner-high.
    const std::vector<Case> cases = {
        {1, {}, {"Banner1 HandleAdLoaded event received."}, "banner-high", true},
        {1, {"High"}, {"Banner1 Failed to load: No fill", "Banner1A HandleAdLoaded event received."}, "banner-med", true},
        {2, {"High", "Medium"},
         {"Banner2 Failed to load: No fill", "Banner2A Failed to load: No fill", "Banner2B HandleAdLoaded event received."},
         "banner-all", true},
        {3, {"High", "Medium", "All"},
         {"Banner3 Failed to load: No fill", "Banner3A Failed to load: No fill", "Banner3B Failed to load: No fill"},
         "banner-all", false},
        {3, {"Medium"}, {"Banner3 HandleAdLoaded event received."}, "banner-high", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", failing " + std::to_string(c.failing.size()));
        // The framework has already run SetUp before the body and will run TearDown after it, so
        // tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        for (const auto& floor : c.failing) Fail("banner." + floor);
        AdsHandler* ads = MakeAds();
        Settle();
        // The manager starts loading its interstitial and rewarded video by itself. Settling and
        // then discarding those lines leaves just what the banner call produces.
        TakeLogs("");
        TakeAds();

        (ads->*shows[c.slot - 1])(AdSize::MediumRectangle, AdPosition::BottomLeft);
        Settle();
        EXPECT_EQ(TakeLogs("Banner"), c.logs);
        std::unique_ptr<sdk::BannerView>& slot = c.slot == 1 ? ads->adBanner1 : c.slot == 2 ? ads->adBanner2 : ads->adBanner3;
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->unitId(), c.unit);
        EXPECT_EQ(slot->isShowing(), c.showing);
        // Every floor was asked with the size and position first given.
        const Lines creates = TakeAds("banner create");
        // A floor that is asked logs one result, loaded or failed, so the number of log lines is
        // also the number of banners created. Slot 2 with High and Medium failing gives three
        // lines and three creates.
        ASSERT_EQ(creates.size(), std::max<size_t>(1, std::min<size_t>(3, c.logs.size())));
        for (const auto& line : creates)
            EXPECT_NE(line.find("size=MediumRectangle position=BottomLeft"), std::string::npos) << line;
        // The other slots stay empty.
        EXPECT_EQ(static_cast<int>(sdk::AdsOverlayState().banners.size()), c.showing ? 1 : 0);
    }
}

TEST_F(AdsHandlerTest, ShowingASlotAgainReplacesItsBannerAndHidingKeepsThem) {
    AdsHandler* ads = MakeAds();
    Settle();
    TakeAds();
    ads->ShowBanner1(AdSize::Banner, AdPosition::TopLeft);
    Settle();
    ads->ShowBanner1(AdSize::SmartBanner, AdPosition::TopLeft);
    Settle();
    // The old banner is destroyed before its replacement is created, so a slot does not hold two
    // at once. No show line follows the second load, yet the overlay below holds the new banner:
    // loading is enough to make it appear.
    EXPECT_EQ(TakeAds("banner"), (Lines{
                                     "banner create unit=banner-high size=Banner position=TopLeft",
                                     "banner load unit=banner-high",
                                     "banner loaded unit=banner-high",
                                     "banner show unit=banner-high",
                                     "banner destroy unit=banner-high",
                                     "banner create unit=banner-high size=SmartBanner position=TopLeft",
                                     "banner load unit=banner-high",
                                     "banner loaded unit=banner-high",
                                 }));
    auto overlay = sdk::AdsOverlayState();
    ASSERT_EQ(overlay.banners.size(), 1u);
    EXPECT_EQ(overlay.banners[0].size, AdSize::SmartBanner);
    EXPECT_EQ(ads->banner1Size, AdSize::SmartBanner);

    ads->ShowBanner3(AdSize::MediumRectangle, AdPosition::BottomLeft);
    Settle();
    // Hiding takes the banners off the screen but keeps their objects. Slot 2 was not used and
    // stays null, and calling Show on slot 3 brings back that one alone, hence the count of 1.
    ads->HideBannerAds();
    EXPECT_TRUE(sdk::AdsOverlayState().banners.empty());
    ASSERT_NE(ads->adBanner1, nullptr);
    ASSERT_NE(ads->adBanner3, nullptr);
    EXPECT_EQ(ads->adBanner2, nullptr);
    ads->adBanner3->Show();
    EXPECT_EQ(sdk::AdsOverlayState().banners.size(), 1u);
}

// Nothing here asks for an interstitial: creating the manager starts the load. That is why the
// start-up lines are checked rather than discarded first.
TEST_F(AdsHandlerTest, InterstitialAtStartUpFallsToTheNextFloor) {
    struct Case {
        std::vector<std::string> failing;
        Lines logs;
        std::string unit;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {{}, {"InterstitialHighAdLoaded event received."}, "inter-high", true},
        {{"High"}, {"InterstitialHigh Failed to load: No fill", "InterstitialMediumAdLoaded event received."}, "inter-med", true},
        {{"High", "Medium"},
         {"InterstitialHigh Failed to load: No fill", "InterstitialMedium Failed to load: No fill",
          "InterstitialAllAdLoaded event received."},
         "inter-all", true},
        {{"High", "Medium", "All"},
         {"InterstitialHigh Failed to load: No fill", "InterstitialMedium Failed to load: No fill",
          "InterstitialAll Failed to load: No fill"},
         "inter-all", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("failing " + std::to_string(c.failing.size()));
        TearDown();
        SetUp();
        for (const auto& floor : c.failing) Fail("interstitial." + floor);
        AdsHandler* ads = MakeAds();
        Settle();
        EXPECT_EQ(TakeLogs("Interstitial"), c.logs);
        // Even when all three floors fail, the last object is kept. It is non-null with unit
        // inter-all, and IsLoaded tells it apart from a usable one.
        ASSERT_NE(ads->interstitialAd, nullptr);
        EXPECT_EQ(ads->interstitialAd->unitId(), c.unit);
        EXPECT_EQ(ads->interstitialAd->IsLoaded(), c.loaded);
        // One object per floor asked, each replacing the failed one.
        EXPECT_EQ(TakeAds("interstitial create").size(), std::min<size_t>(3, c.failing.size() + 1));
    }
}

TEST_F(AdsHandlerTest, ShowingAnInterstitialHoldsTheOverlayForHalfASecondOfGameTimeThenStartsAgainAtHigh) {
    // With all floors failing, start-up ends on an unloaded inter-all. High is then allowed to
    // fill again, so the next load shows whether the search restarts at High or stays at All.
    for (const char* floor : {"High", "Medium", "All"}) Fail(std::string("interstitial.") + floor);
    AdsHandler* ads = MakeAds();
    Settle();
    EXPECT_EQ(TakeLogs("Failed to load").size(), 3u);
    Fail("interstitial.High", false);
    TakeAds();

    // With game time stopped, 120 frames pass without ending the half-second wait. A delay
    // measured in real time would have expired.
    Time::timeScale = 0;
    ads->ShowInterstitialAds();
    EXPECT_TRUE(Overlay(*ads).activeSelf());
    Frames(120);  // game time stands still: the overlay stays up and nothing is shown
    EXPECT_TRUE(Overlay(*ads).activeSelf());
    EXPECT_TRUE(TakeAds("interstitial").empty());

    Time::timeScale = 1;
    // Half a second is about 30 frames. Checking after 29 and again after 31 brackets the moment
    // without depending on rounding in the exact frame.
    Frames(29);
    EXPECT_TRUE(Overlay(*ads).activeSelf());
    Frames(2);
    EXPECT_FALSE(Overlay(*ads).activeSelf());
    // Showing an unloaded advert leaves a "not loaded" trace, and the next object is requested at
    // High straight away. Its loaded line is still missing because the load takes longer than the
    // frames stepped so far.
    EXPECT_EQ(TakeAds("interstitial"), (Lines{
                                           "interstitial show unit=inter-all message=\"not loaded\"",
                                           "interstitial create unit=inter-high",
                                           "interstitial load unit=inter-high",
                                       }));
    Settle();
    EXPECT_EQ(TakeLogs("Interstitial"), Lines{"InterstitialHighAdLoaded event received."});

    // A loaded one is shown, and stays on screen while its successor loads.
    ads->ShowInterstitialAds();
    Frames(31);
    Settle();
    // Two objects are in play: the overlay still displays the shown advert, while interstitialAd
    // already refers to its loaded successor. Closing therefore clears the screen without touching
    // the next one.
    EXPECT_EQ(sdk::AdsOverlayState().interstitial, "inter-high");
    EXPECT_EQ(CountAds("interstitial show unit=inter-high"), 1u);
    ASSERT_NE(ads->interstitialAd, nullptr);
    EXPECT_TRUE(ads->interstitialAd->IsLoaded());
    AdsCommand({"close"});
    EXPECT_EQ(sdk::AdsOverlayState().interstitial, "");
}

TEST_F(AdsHandlerTest, RewardedVideoAtStartUpFallsToTheNextFloor) {
    struct Case {
        std::vector<std::string> failing;
        Lines logs;
    };
    const std::string failed = " event received with message: No fill";
    const std::vector<Case> cases = {
        {{}, {"HandleRewardHighBasedVideoLoaded event received."}},
        {{"High"}, {"HandleRewardHighBasedVideoFailedToLoad" + failed, "HandleRewardMediumBasedVideoLoaded event received."}},
        {{"High", "Medium"},
         {"HandleRewardHighBasedVideoFailedToLoad" + failed, "HandleRewardMediumBasedVideoFailedToLoad" + failed,
          "HandleRewardAllBasedVideoLoaded event received."}},
        {{"High", "Medium", "All"},
         {"HandleRewardHighBasedVideoFailedToLoad" + failed, "HandleRewardMediumBasedVideoFailedToLoad" + failed,
          "HandleRewardAllBasedVideoFailedToLoad" + failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("failing " + std::to_string(c.failing.size()));
        TearDown();
        SetUp();
        for (const auto& floor : c.failing) Fail("rewarded." + floor);
        AdsHandler* ads = MakeAds();
        Settle();
        EXPECT_EQ(TakeLogs("HandleReward"), c.logs);
        // Each floor's handlers replaced the last floor's on the shared video.
        auto& video = sdk::RewardBasedVideoAd::Instance();
        // The video is a single shared object, so handlers added on every fallback would pile up.
        // After three floors a count of 3 would mean that one event is handled three times.
        EXPECT_EQ(video.OnAdLoaded.count(), 1u);
        EXPECT_EQ(video.OnAdFailedToLoad.count(), 1u);
        EXPECT_EQ(video.OnAdRewarded.count(), 1u);
        EXPECT_EQ(ads->rewardAds, &video);
        EXPECT_EQ(video.IsLoaded(), c.failing.size() < 3);
    }
}

// The video object is shared and outlives each load: reloading after a show must not leave the
// earlier handlers in place, or one watched video rewards twice.
TEST_F(AdsHandlerTest, EachWatchedVideoRewardsExactlyOnceAcrossReloadsAndFloors) {
    int rewarded = 0;
    AdsHandler::rewardUserAfterVideoWatch = [&] { ++rewarded; };
    AdsHandler* ads = MakeAds();
    struct Round {
        std::string amount, type;
        bool highFails;  // the reload after this round's show falls to Medium
        std::string logged;
    };
    const std::vector<Round> rounds = {
        {"10", "coins", false, "10 coins"},
        {"2.5", "gems", true, "2.5 gems"},
        {"1", "life", false, "1 life"},  // watched from the Medium floor
    };
    for (size_t i = 0; i < rounds.size(); ++i) {
        const Round& r = rounds[i];
        SCOPED_TRACE(r.logged);
        // Waits for the load this round will show: the start-up load in the first round, and
        // afterwards the reload begun by the previous show.
        Settle();
        // Has to come before ShowRewardedAds, which starts the next reload. The "gems" round sets
        // it, so the "life" round is watched from Medium.
        Fail("rewarded.High", r.highFails);
        TakeLogs("");
        ads->ShowRewardedAds();
        Frames(1);
        AdsCommand({"reward", r.amount, r.type});
        AdsCommand({"close"});
        // The filter "ewarded" matches both the handler's line and the "Wow Rewarded" line, but
        // not load lines such as "HandleRewardHighBasedVideoLoaded".
        EXPECT_EQ(TakeLogs("ewarded"), (Lines{"HandleRewardBasedVideoRewarded event received for " + r.logged,
                                              "Wow Rewarded to player successfully!"}));
        // The total is cumulative, so a handler left over from an earlier load would show at once:
        // two handlers in the second round would give 3 instead of 2.
        EXPECT_EQ(rewarded, static_cast<int>(i + 1));
    }

    // The reload after the last show is still under way: nothing is shown, the next is asked for.
    TakeAds();
    ads->ShowRewardedAds();
    // No frames were stepped since the last show, so its reload cannot have finished. The unit is
    // rw-high again because the last round let High fill.
    EXPECT_EQ(TakeAds("rewarded"), (Lines{"rewarded show unit=rw-high message=\"not loaded\"", "rewarded load unit=rw-high"}));
    EXPECT_EQ(sdk::RewardBasedVideoAd::Instance().OnAdRewarded.count(), 1u);
}

TEST_F(AdsHandlerTest, RewardUserRunsTheCallbackEvenOneThatClearsItself) {
    AdsHandler* ads = MakeAds();
    ads->RewardUser();
    EXPECT_EQ(TakeLogs("Wow"), Lines{"Wow Rewarded to player successfully!"});
    int calls = 0;
    // Assigning nullptr destroys the stored callable while it is still running, so RewardUser must
    // not depend on the static member surviving the call.
    AdsHandler::rewardUserAfterVideoWatch = [&calls] {
        ++calls;
        AdsHandler::rewardUserAfterVideoWatch = nullptr;  // one reward per offer
    };
    ads->RewardUser();
    ads->RewardUser();
    EXPECT_EQ(calls, 1);
    // The second call finds no callback but still logs, giving two lines for one reward. The line
    // from the first RewardUser was already taken above.
    EXPECT_EQ(TakeLogs("Wow").size(), 2u);
}

TEST_F(AdsHandlerTest, VoiceOverTickFollowsWhetherAMissionIsPlayed) {
    AdsHandler* ads = MakeAds();
    GameObject* audio = World::Get().CreateGameObject("InGameAudio");
    auto* source = audio->AddComponent<AudioSource>();
    auto* sound = audio->AddComponent<SoundManagerTerrorist>();
    // All six slots share this clip, so the random choice cannot affect the result. Ten seconds is
    // long enough to be heard at the 150 s tick and well over by 200 s.
    auto clip = AudioClip::Create("voice", std::vector<float>(48000 * 10, 0.5f), 1, 48000);  // 10 s
    sound->voiceover1 = sound->voiceover2 = sound->voiceover3 = clip;
    sound->voiceover4 = sound->voiceover5 = sound->voiceover6 = clip;

    // Frames of a quarter second add up to whole seconds exactly.
    auto runTo = [](double seconds) {
        while (Time::timeAsDouble < seconds - 1e-9) Engine::Frame(0.25);
    };
    runTo(49.75);
    EXPECT_FALSE(source->mute);  // unmuted at Start, untouched before the first tick
    runTo(50);
    EXPECT_TRUE(source->mute);  // in the menus: silence
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);

    // The flag is set just after the 50 s tick, yet the source stays muted until 150 s. The flag
    // is read on the tick, and the ticks checked here are 100 s apart.
    AdsHandler::isGameStarted = true;
    runTo(149.75);
    EXPECT_TRUE(source->mute);
    runTo(150);
    EXPECT_FALSE(source->mute);
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 1);  // one voice-over on top
    runTo(200);
    EXPECT_EQ(AudioMixer::ActiveVoiceCount(), 0);

    AdsHandler::isGameStarted = false;
    runTo(250);
    EXPECT_TRUE(source->mute);

    // Without the audio object the tick only keeps itself going.
    Destroy(audio);
    // Passes the 350 s tick with the audio object gone. The tick has to cope with that and
    // schedule itself again, or voice-overs would stop for the rest of the session.
    runTo(350);
    EXPECT_TRUE(ads->IsInvoking("PlayVoiceOvers"));
}

TEST_F(AdsHandlerTest, RandomVoicesReachEachOfTheSixVoiceOvers) {
    GameObject* audio = World::Get().CreateGameObject("InGameAudio");
    auto* source = audio->AddComponent<AudioSource>();
    auto* sound = audio->AddComponent<SoundManagerTerrorist>();
    // Each clip gets its own constant level, 0.1 to 0.6, so one mixed sample identifies it: a
    // sample of 0.3 times 10 rounds to 3, the third slot.
    std::shared_ptr<AudioClip>* slots[] = {&sound->voiceover1, &sound->voiceover2, &sound->voiceover3,
                                           &sound->voiceover4, &sound->voiceover5, &sound->voiceover6};
    for (int i = 0; i < 6; ++i)
        *slots[i] = AudioClip::Create("voice", std::vector<float>(480, 0.1f * static_cast<float>(i + 1)), 1, 48000);

    std::set<long> heard;  // tenths: which clip sounded
    for (int draw = 0; draw < 300; ++draw) {
        AdsHandler::PlayRandomVoices();
        float frame[2];
        AudioMixer::Mix(frame, 1, 2, 48000);
        heard.insert(std::lround(frame[0] * 10));
        // Silences the clip before the next draw. Otherwise levels would add up, and clips 1 and 2
        // together would read as clip 3.
        source->Stop();
    }
    EXPECT_EQ(heard, (std::set<long>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AdsHandlerTest, ThePersistentPrefabStartsUpOnceAcrossSceneLoads) {
    Assets::SetRoot(kSource / "assets");
    Assets::AddSceneFolder(kSource / "tests/fixtures/ads");
    auto count = [] {
        // The pair's default constructor sets both counts to zero: first counts advert managers,
        // second sound managers.
        std::pair<int, int> n;
        World::Get().ForEachObject([&n](GameObject& g) {
            n.first += g.GetComponent<AdsHandler>() ? 1 : 0;
            n.second += g.GetComponent<SoundManagerTerrorist>() ? 1 : 0;
        });
        return n;
    };
    std::string err;
    ASSERT_TRUE(SceneManager::LoadSceneNow("AdsTest", err)) << err;
    Frames(2);
    ASSERT_TRUE(AdsHandler::Instance);
    ASSERT_TRUE(SoundManagerTerrorist::Instance);
    AdsHandler* first = AdsHandler::Instance.get();
    SoundManagerTerrorist* firstSound = SoundManagerTerrorist::Instance.get();
    // Living in the persistent scene is what lets the manager survive the loads below.
    EXPECT_EQ(first->gameObject().scene(), World::Get().persistentScene());
    EXPECT_EQ(first->bannerIdHigh, "banner-high");  // from the settings

    // Returning to AdsTest loads the first scene a second time, the case where a duplicate could
    // appear. The frames stepped after each load give any duplicate time to remove itself before
    // the count.
    for (const char* scene : {"AdsSecond", "AdsTest"}) {
        ASSERT_TRUE(SceneManager::LoadSceneNow(scene, err)) << err;
        Frames(20);
        EXPECT_EQ(count(), std::make_pair(1, 1)) << scene;
    }
    // A count of one could also mean that a newcomer replaced the original, so the pointers are
    // compared too.
    EXPECT_EQ(AdsHandler::Instance.get(), first);
    EXPECT_EQ(SoundManagerTerrorist::Instance.get(), firstSound);
    // Nothing was taken from the lists in this test, so these totals cover all three scene loads.
    // A duplicate that began its start-up work before being removed would raise them to 2.
    EXPECT_EQ(CountAds("interstitial create unit="), 1u);
    EXPECT_EQ(CountAds("rewarded load unit="), 1u);
    EXPECT_EQ(CountLogs("RemoteConfig::Fetching data..."), 1u);
    EXPECT_EQ(CountLogs("InterstitialHighAdLoaded event received."), 1u);
}

} // namespace
