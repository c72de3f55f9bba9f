// The advertising service: simulated load timing, failing floors, the trace lines and the
// automation's reward and close.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/sdk/Ads.h"

namespace {

using sdk::AdPosition;
using sdk::AdSize;
using sdk::BannerView;
using sdk::InterstitialAd;
using sdk::MobileAds;
using sdk::RewardBasedVideoAd;

// Every test begins from a cleared service, cleared settings and a reset clock, with the Ads trace
// lines collected in lines_. The looping tests call TearDown and SetUp by hand before each case,
// so both must stay repeatable within one test.
class AdsService : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleaning up before the setup as well as after it means that state left by earlier tests
        // cannot reach this one.
        Clean();
        // Ad units are tied to floors through these ids: "banner-med" is on the Medium floor of
        // banners. Interstitials have no All entry and rewarded videos only High, which leaves
        // room for the tests that load an id no setting holds.
        engine::Settings::Set("ads", {{"banner", {{"High", "banner-high"}, {"Medium", "banner-med"}, {"All", "banner-all"}}},
                                      {"interstitial", {{"High", "inter-high"}, {"Medium", "inter-med"}}},
                                      {"rewarded", {{"High", "rw-high"}}}});
        // The sink captures this fixture, so TearDown must remove it by the stored id before the
        // fixture dies. Lines of other channels are dropped, which lets tests compare whole lists.
        sink_ = engine::Trace::AddSink([this](engine::TraceChannel channel, const std::string& line) {
            if (channel == engine::TraceChannel::Ads) lines_.push_back(line);
        });
        // Set, Get and Command look their handlers up by name and return false when none is found,
        // so they rely on this registration.
        MobileAds::RegisterAutomation();
    }
    void TearDown() override {
        engine::Trace::RemoveSink(sink_);
        Clean();
    }
    static void Clean() {
        MobileAds::Reset();
        engine::Settings::Clear();
        engine::Time::Reset();
    }
    // Takes an absolute time, not a step. The clock moves first because Pump delivers whatever is
    // due at the time it reads; calling it again with the same time still runs one more Pump.
    static void At(double realtime) {
        engine::Time::realtimeAsDouble = realtime;
        MobileAds::Pump();
    }
    // False means either that no handler answers to the name, in which case err is left as it was,
    // or that the handler refused the value and should have explained itself in err.
    static bool Set(const std::string& name, const std::string& value, std::string& err) {
        const auto* handler = engine::AutomationHooks::FindValue(name);
        return handler && handler->set(name, value, err);
    }
    static bool Get(const std::string& name, std::string& out, std::string& err) {
        const auto* handler = engine::AutomationHooks::FindValue(name);
        return handler && handler->get(name, out, err);
    }
    // The words are those that follow "ads", so {"reward", "5", "coins"} is the command with two
    // arguments.
    static bool Command(const std::vector<std::string>& words, std::string& err) {
        const auto* handler = engine::AutomationHooks::FindCommand("ads");
        return handler && (*handler)(words, err);
    }
    // Hands over the lines gathered so far and leaves the list empty, so a second call sees only
    // what was written after the first.
    std::vector<std::string> Take() { return std::exchange(lines_, {}); }

    std::vector<std::string> lines_;
    int sink_ = 0;
};

// Starts one load of the kind and counts its callbacks.
struct LoadProbe {
    // The probe owns the banner or interstitial it loads, which keeps the ad alive until its
    // callbacks have come. For a rewarded video both pointers stay null, since that ad is a shared
    // instance.
    std::unique_ptr<BannerView> banner;
    std::unique_ptr<InterstitialAd> interstitial;
    int loaded = 0;
    std::vector<std::string> failures;

    // The callbacks hold the address of this probe, so it must stay where it was built while a
    // load can still complete. Handlers are subscribed before LoadAd so that no result can be
    // missed. A kind other than "banner" or "interstitial" is taken as rewarded.
    explicit LoadProbe(const std::string& kind, const std::string& unit) {
        auto onLoaded = [this] { ++loaded; };
        auto onFailed = [this](const std::string& m) { failures.push_back(m); };
        if (kind == "banner") {
            banner = std::make_unique<BannerView>(unit, AdSize::Banner, AdPosition::Top);
            banner->OnAdLoaded.Subscribe(onLoaded);
            banner->OnAdFailedToLoad.Subscribe(onFailed);
            banner->LoadAd();
        } else if (kind == "interstitial") {
            interstitial = std::make_unique<InterstitialAd>(unit);
            interstitial->OnAdLoaded.Subscribe(onLoaded);
            interstitial->OnAdFailedToLoad.Subscribe(onFailed);
            interstitial->LoadAd();
        } else {
            auto& video = RewardBasedVideoAd::Instance();
            video.OnAdLoaded.Subscribe(onLoaded);
            video.OnAdFailedToLoad.Subscribe(onFailed);
            video.LoadAd(unit);
        }
    }
};

// Pins the delay between two bounds for all three kinds: a load begun at 1.0 is still pending at
// 1.19 and complete at about 1.2.
TEST_F(AdsService, LoadCompletesAfterTheLoadDelayOfRealTimeNotBefore) {
    struct Case {
        std::string kind, unit;
    };
    const std::vector<Case> cases = {{"banner", "banner-high"}, {"interstitial", "inter-med"}, {"rewarded", "rw-high"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TearDown();
        SetUp();
        // The clock is set without a Pump, so the load is simply stamped with a start time of 1.0.
        engine::Time::realtimeAsDouble = 1.0;
        LoadProbe probe(c.kind, c.unit);
        At(1.0);
        At(1.19);
        EXPECT_EQ(probe.loaded, 0);
        // Twelve frames of 1/60 s must be enough despite rounding.
        double t = 1.0;
        // Adding 1/60 twelve times gives 1.2 only up to rounding, and the sum may land a hair
        // below it. A strict comparison with the delay could then push the callback to a
        // thirteenth frame.
        for (int i = 0; i < 12; ++i) t += 1.0 / 60;
        At(t);
        EXPECT_EQ(probe.loaded, 1);
        // A much later Pump must find nothing left to deliver, so the count stays at one.
        At(5.0);
        EXPECT_EQ(probe.loaded, 1);
        EXPECT_TRUE(probe.failures.empty());
        const auto lines = Take();
        ASSERT_GE(lines.size(), 2u);
        // Only the last two lines are compared, because banners and interstitials write a create
        // line first while the shared rewarded video does not.
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{c.kind + " load unit=" + c.unit, c.kind + " loaded unit=" + c.unit}));
    }
}

// Each case makes one floor fail, checks the failure, then loads a unit of the same kind on
// another floor to show that the flag reaches no further than its own floor.
TEST_F(AdsService, AFailingFloorFailsWithAMessageAndOtherFloorsLoad) {
    struct Case {
        std::string failName;  // set through the settings when bySettings, else through the automation
        bool bySettings;
        std::string kind, failingUnit, loadingUnit;
    };
    // In the last case "rw-unknown" appears in no setting, so it counts as All and still loads
    // while High fails.
    const std::vector<Case> cases = {
        {"banner.High", false, "banner", "banner-high", "banner-med"},
        {"banner.All", true, "banner", "banner-all", "banner-high"},
        {"interstitial.Medium", true, "interstitial", "inter-med", "inter-high"},
        // An id no setting holds is on the All floor.
        {"interstitial.All", false, "interstitial", "inter-unknown", "inter-high"},
        {"rewarded.High", false, "rewarded", "rw-high", "rw-unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failName);
        TearDown();
        SetUp();
        std::string err, value;
        // The flag can come from the settings or from the automation. Both routes use the same
        // name, and reading it back through Get shows that they end in the same value.
        if (c.bySettings)
            engine::Settings::Set("ads.fail." + c.failName, true);
        else
            ASSERT_TRUE(Set("ads.fail." + c.failName, "true", err)) << err;
        ASSERT_TRUE(Get("ads.fail." + c.failName, value, err)) << err;
        EXPECT_EQ(value, "true");

        // The clock was reset, so this load starts at 0 and is due at 0.2. The second probe starts
        // at 0.2 and is due at 0.4.
        LoadProbe failing(c.kind, c.failingUnit);
        At(0.2);
        // Both rewarded probes subscribe to the same shared video, so the second load would be
        // counted here too. The first probe therefore has to be checked before the second is made.
        EXPECT_EQ(failing.loaded, 0);
        EXPECT_EQ(failing.failures, std::vector<std::string>{"No fill"});
        EXPECT_EQ(Take().back(), c.kind + " failed unit=" + c.failingUnit + " message=\"No fill\"");

        LoadProbe loading(c.kind, c.loadingUnit);
        At(0.4);
        EXPECT_EQ(loading.loaded, 1);
        EXPECT_TRUE(loading.failures.empty());
    }

    std::string err, value;
    // Refusals are checked for each part of the name and for the value: a floor that does not
    // exist, a kind that does not exist, and a word other than true or false.
    EXPECT_FALSE(Set("ads.fail.banner.Low", "true", err));
    EXPECT_NE(err.find("FLOOR High, Medium or All"), std::string::npos) << err;
    EXPECT_FALSE(Set("ads.fail.video.High", "true", err));
    EXPECT_FALSE(Set("ads.fail.banner.High", "yes", err));
    EXPECT_EQ(err, "expected true or false, got 'yes'");
}

TEST_F(AdsService, BannerLifecycleWritesOneLinePerCallAndCallback) {
    BannerView banner("banner-high", AdSize::MediumRectangle, AdPosition::TopLeft);
    banner.LoadAd();
    EXPECT_FALSE(banner.isShowing());
    At(0.2);
    EXPECT_TRUE(banner.isShowing());  // a loaded banner appears on its own
    ASSERT_EQ(sdk::AdsOverlayState().banners.size(), 1u);
    EXPECT_EQ(sdk::AdsOverlayState().banners[0].position, AdPosition::TopLeft);
    // Hiding takes the banner off the overlay but keeps its loaded ad, so Show brings it back with
    // no further load, as the trace list below confirms.
    banner.Hide();
    EXPECT_FALSE(banner.isShowing());
    EXPECT_TRUE(sdk::AdsOverlayState().banners.empty());
    banner.Show();
    EXPECT_TRUE(banner.isShowing());

    int callbacks = 0;
    // Subscribed after the first load has finished, so the counter can only be raised by the
    // second load, the one that Destroy cancels.
    banner.OnAdLoaded.Subscribe([&] { ++callbacks; });
    banner.LoadAd();
    banner.Destroy();  // drops the pending load
    At(1.0);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(banner.isShowing());
    // After Destroy this only writes a line with message=destroyed.
    banner.Show();

    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "banner create unit=banner-high size=MediumRectangle position=TopLeft",
                          "banner load unit=banner-high",
                          "banner loaded unit=banner-high",
                          "banner hide unit=banner-high",
                          "banner show unit=banner-high",
                          "banner load unit=banner-high",
                          "banner destroy unit=banner-high",
                          "banner show unit=banner-high message=destroyed",
                      }));
}

// The game's fallback: a failed handler destroys its banner and loads the next floor's.
TEST_F(AdsService, AFailedHandlerMayReplaceItsOwnBanner) {
    std::string err;
    ASSERT_TRUE(Set("ads.fail.banner.High", "true", err)) << err;
    std::unique_ptr<BannerView> slot;
    std::vector<std::string> journal;
    const std::vector<std::string> chain = {"banner-high", "banner-med"};
    // The function refers to itself, the slot and the journal by reference, so all of them must
    // outlive the last Pump. The step is passed by value, giving each banner's handlers their own
    // number.
    std::function<void(size_t)> load = [&](size_t step) {
        // The explicit Destroy puts the destroy line ahead of the next banner's create line.
        // Assigning the slot alone would build the new banner before deleting the old one.
        if (slot) slot->Destroy();
        slot = std::make_unique<BannerView>(chain[step], AdSize::SmartBanner, AdPosition::Bottom);
        slot->OnAdLoaded.Subscribe([&journal, step] { journal.push_back("loaded " + std::to_string(step)); });
        // Everything the handler needs is read before load is called, because the closure may go
        // away together with the banner it is subscribed to.
        slot->OnAdFailedToLoad.Subscribe([&, step](const std::string&) {
            journal.push_back("failed " + std::to_string(step));
            if (step + 1 < chain.size()) load(step + 1);  // deletes the banner whose event is running
        });
        // Added after the replacing handler: must not run once its banner is gone.
        slot->OnAdFailedToLoad.Subscribe([&journal](const std::string&) { journal.push_back("late"); });
        slot->LoadAd();
    };
    load(0);
    // The first Pump fails the High banner and starts the Medium one at 0.2, which makes that load
    // due at 0.4; hence the second Pump.
    At(0.2);
    At(0.4);
    EXPECT_EQ(journal, (std::vector<std::string>{"failed 0", "loaded 1"}));
    EXPECT_TRUE(slot->isShowing());
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "banner create unit=banner-high size=SmartBanner position=Bottom",
                          "banner load unit=banner-high",
                          "banner failed unit=banner-high message=\"No fill\"",
                          "banner destroy unit=banner-high",
                          "banner create unit=banner-med size=SmartBanner position=Bottom",
                          "banner load unit=banner-med",
                          "banner loaded unit=banner-med",
                      }));
}

TEST_F(AdsService, InterstitialStaysOnScreenUntilClosed) {
    std::vector<std::string> journal;
    auto ad = std::make_unique<InterstitialAd>("inter-high");
    ad->OnAdOpening.Subscribe([&] { journal.push_back("opening"); });
    ad->OnAdClosed.Subscribe([&] { journal.push_back("closed"); });
    // Showing too early changes nothing on screen and raises no event. It leaves only the "not
    // loaded" trace line checked at the end.
    ad->Show();  // nothing loaded yet
    ad->LoadAd();
    At(0.2);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    // Showing uses up the loaded ad, so another showing needs another LoadAd.
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(journal.empty());  // opening comes with the next Pump
    At(0.2);
    EXPECT_EQ(journal, std::vector<std::string>{"opening"});
    EXPECT_EQ(sdk::AdsOverlayState().interstitial, "inter-high");

    std::string err;
    ASSERT_TRUE(Command({"close"}, err)) << err;
    // Unlike opening, the closed event arrives within the command itself, with no Pump in between.
    EXPECT_EQ(journal, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(sdk::AdsOverlayState().interstitial, "");
    EXPECT_FALSE(Command({"close"}, err));
    EXPECT_EQ(err, "no interstitial or rewarded video is being shown");

    // Replaced after Show, as the game does: the old one stays on screen and closes silently.
    ad->LoadAd();
    At(0.4);
    ad->Show();
    // No Pump ran between Show and this replacement, so the old ad's opening event is never
    // delivered, nor is its closed event. That is why the journal still has two entries below.
    ad = std::make_unique<InterstitialAd>("inter-med");
    EXPECT_EQ(sdk::AdsOverlayState().interstitial, "inter-high");
    ASSERT_TRUE(Command({"close"}, err)) << err;
    EXPECT_EQ(journal.size(), 2u);

    const auto lines = Take();
    // The first six lines cover the early Show and the whole first showing. The last line is
    // checked apart, as it belongs to the ad whose object was already gone.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), (std::vector<std::string>{
                                                                               "interstitial create unit=inter-high",
                                                                               "interstitial show unit=inter-high message=\"not loaded\"",
                                                                               "interstitial load unit=inter-high",
                                                                               "interstitial loaded unit=inter-high",
                                                                               "interstitial show unit=inter-high",
                                                                               "interstitial hide unit=inter-high",
                                                                           }));
    EXPECT_EQ(lines.back(), "interstitial hide unit=inter-high");
}

TEST_F(AdsService, AutomationRewardsAndClosesTheVideoBeingShown) {
    auto& video = RewardBasedVideoAd::Instance();
    std::vector<std::string> journal;
    video.OnAdOpening.Subscribe([&] { journal.push_back("opening"); });
    video.OnAdStarted.Subscribe([&] { journal.push_back("started"); });
    // Scaling by ten before the cast keeps one decimal as a whole number: 2.5 becomes 25, where
    // casting 2.5 directly would lose the half.
    video.OnAdRewarded.Subscribe([&](double amount, const std::string& type) {
        journal.push_back("rewarded " + std::to_string(static_cast<int>(amount * 10)) + " " + type);
    });
    video.OnAdClosed.Subscribe([&] { journal.push_back("closed"); });

    std::string err;
    EXPECT_FALSE(Command({"reward", "5", "coins"}, err));
    EXPECT_EQ(err, "no rewarded video is being shown");

    video.LoadAd("rw-high");
    At(0.2);
    video.Show();
    // The time is unchanged; this Pump is here to deliver the opening and started events that Show
    // left waiting.
    At(0.2);
    EXPECT_EQ(sdk::AdsOverlayState().rewarded, "rw-high");
    // A bad amount is refused without spending the showing's single reward, as the valid command
    // that follows still succeeds.
    EXPECT_FALSE(Command({"reward", "five", "coins"}, err));
    EXPECT_EQ(err, "expected a number, got 'five'");
    ASSERT_TRUE(Command({"reward", "2.5", "coins"}, err)) << err;
    EXPECT_FALSE(Command({"reward", "1", "coins"}, err));  // one reward per showing
    EXPECT_EQ(sdk::AdsOverlayState().rewarded, "rw-high");  // still on screen until closed
    ASSERT_TRUE(Command({"close"}, err)) << err;
    EXPECT_EQ(sdk::AdsOverlayState().rewarded, "");
    EXPECT_FALSE(Command({"skip"}, err));

    EXPECT_EQ(journal, (std::vector<std::string>{"opening", "started", "rewarded 25 coins", "closed"}));
    // The refused commands leave no trace line, so the list holds just the load, the showing, the
    // one reward and the close.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "rewarded load unit=rw-high",
                          "rewarded loaded unit=rw-high",
                          "rewarded show unit=rw-high",
                          "rewarded rewarded unit=rw-high message=\"2.5 coins\"",
                          "rewarded hide unit=rw-high",
                      }));
}

TEST_F(AdsService, InitializeCompletesInTheNextPump) {
    int done = 0;
    MobileAds::Initialize([&] { ++done; });
    // The callback must not run inside Initialize itself. The second Pump below then shows that it
    // is not repeated.
    EXPECT_EQ(done, 0);
    MobileAds::Pump();
    MobileAds::Pump();
    EXPECT_EQ(done, 1);
}

} // namespace
