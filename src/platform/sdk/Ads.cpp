/*
 * Simulates an advert service: calls on the public objects write trace lines and queue timed
 * requests, and MobileAds::Pump later turns those into events, so results arrive only while
 * something keeps pumping. Each public object shares an AdCore with the queue and the full-screen
 * stack, which lets a request or a showing outlive the object safely identified by owner and
 * generation. Full-screen adverts stay up until the "ads close" command, Destroy or Reset removes
 * them. AdsOverlayState reads the same state to report what is on screen.
 */
#include "platform/sdk/Ads.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>

#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"

namespace sdk {

namespace detail {

enum class Kind { Banner, Interstitial, Rewarded };

// State behind one public object, held separately so that queued requests and the screen stack can
// check it after the object is deleted. owner is untyped; kind tells which class it points to, and
// the two must agree for the cast in RaiseOn.
struct AdCore {
    Kind kind;
    std::string unit;  // the rewarded video's: of its last load request
    AdSize size = AdSize::Banner;
    AdPosition position = AdPosition::Top;
    void* owner = nullptr;    // the public object; null once it is gone
    uint64_t generation = 0;  // bumped when the object goes away: requests of older generations are dropped
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    std::string loadedUnit;  // the rewarded video's loaded unit, empty when none
};

} // namespace detail

using detail::AdCore;
using detail::Kind;

namespace {

// These names go into trace lines and also into the setting and override keys, so they must stay
// equal to the entries of kKinds.
const char* KindName(Kind k) {
    switch (k) {
    case Kind::Banner: return "banner";
    case Kind::Interstitial: return "interstitial";
    case Kind::Rewarded: return "rewarded";
    }
    return "?";
}

constexpr std::string_view kFloors[] = {"High", "Medium", "All"};
constexpr std::string_view kKinds[] = {"banner", "interstitial", "rewarded"};

// One queued request. The core is held weakly so that waiting does not keep a deleted object's
// state alive, and generation is the core's value at queueing time, which Deliver compares with
// the current one. due is in seconds of real time, so requests complete at time scale 0 too; seq
// orders requests with equal due times.
struct Pending {
    enum class What { Init, Load, Open };
    What what;
    double due;
    uint64_t seq;
    std::weak_ptr<AdCore> core;
    uint64_t generation = 0;
    std::string unit;
    std::optional<std::string> failure;  // the message of a load that fails
    std::function<void()> onInitialized;
};

struct Shown {
    std::shared_ptr<AdCore> core;  // kept alive: a deleted interstitial object stays on screen
    std::string unit;
    bool rewarded = false;
};

// The state shared by all adverts. Banners are held weakly because their views own them, while
// fullScreen holds its cores strongly.
struct Service {
    std::vector<Pending> pending;
    uint64_t seq = 0;
    std::vector<std::weak_ptr<AdCore>> banners;  // creation order
    std::vector<Shown> fullScreen;               // the last shown is on top
    std::map<std::string, bool, std::less<>> failOverrides;  // "banner.High"
    std::vector<int> hookIds;
};

Service& S() {
    static Service s;
    return s;
}

// Leaves simple text bare and quotes the rest, so a trace field stays one token: abc stays abc, an
// empty text becomes a pair of quotes, and text with a space is wrapped, with inner quotes and
// backslashes escaped.
std::string Quote(std::string_view text) {
    const bool plain = !text.empty() && text.find_first_of(" \t\"\\") == std::string_view::npos;
    if (plain) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Builds one trace line by chaining, for example "banner load unit=abc". Nothing is written until
// Write is called.
class TraceLine {
public:
    TraceLine(Kind kind, const char* verb) : text_(std::string(KindName(kind)) + " " + verb) {}
    TraceLine& Unit(std::string_view unit) { return Field("unit", Quote(unit)); }
    TraceLine& Size(AdSize size) { return Field("size", AdSizeName(size)); }
    TraceLine& Position(AdPosition position) { return Field("position", AdPositionName(position)); }
    TraceLine& Message(std::string_view message) { return Field("message", Quote(message)); }
    void Write() const { engine::Trace::Ads(text_); }

private:
    TraceLine& Field(const char* name, std::string_view value) {
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += value;
        return *this;
    }
    std::string text_;
};

// Works backwards from an ad unit id to its tier by comparing it with the settings ads.KIND.High,
// Medium and All in that order. An id set for two tiers counts as the first.
std::string FloorOf(Kind kind, const std::string& unit) {
    for (std::string_view floor : kFloors) {
        const std::string key = std::string("ads.") + KindName(kind) + "." + std::string(floor);
        if (engine::Settings::Has(key) && engine::Settings::GetString(key) == unit) return std::string(floor);
    }
    return "All";  // ids no setting names are the catch-all tier
}

bool Failing(std::string_view kind, std::string_view floor) {
    const std::string key = std::string(kind) + "." + std::string(floor);
    // An override wins even when it is false, so automation can switch off a failure that the
    // settings turn on.
    if (auto it = S().failOverrides.find(key); it != S().failOverrides.end()) return it->second;
    return engine::Settings::GetBool("ads.fail." + key, false);
}

void Queue(Pending p) {
    p.seq = S().seq++;
    S().pending.push_back(std::move(p));
}

// The outcome is decided here and only reported later: changing ads.fail after the call does not
// affect a load already queued. An empty unit id fails whatever the settings say, which also means
// a successful load has a non-empty unit, as the rewarded video's loadedUnit relies on.
void RequestLoad(const std::shared_ptr<AdCore>& core, const std::string& unit) {
    TraceLine(core->kind, "load").Unit(unit).Write();
    Pending p{.what = Pending::What::Load, .due = engine::Time::realtimeAsDouble + MobileAds::kLoadDelay};
    p.core = core;
    p.generation = core->generation;
    p.unit = unit;
    if (unit.empty())
        p.failure = "no ad unit id";
    else if (Failing(KindName(core->kind), FloorOf(core->kind, unit)))
        p.failure = MobileAds::kNoFillMessage;
    Queue(std::move(p));
}

// Due at once, but still delivered by Pump, so Show returns before OnAdOpening is raised.
void RequestOpen(const std::shared_ptr<AdCore>& core) {
    Pending p{.what = Pending::What::Open, .due = engine::Time::realtimeAsDouble};
    p.core = core;
    p.generation = core->generation;
    Queue(std::move(p));
}

// The object went away: pending requests are dropped and it is told nothing more.
void Disown(AdCore& core) {
    core.owner = nullptr;
    ++core.generation;
}

void RemoveFromScreen(const AdCore* core) {
    std::erase_if(S().fullScreen, [core](const Shown& s) { return s.core.get() == core; });
}

// Raises an event on the public object if it still exists. A handler may delete that object or,
// through Destroy or Reset, bump its generation; the predicate given to Raise then turns false.
// Callers must hold their own reference to the core, since the predicate reads it after handlers
// have run.
template <class Owner, class Event, class... Args>
void RaiseOn(const std::shared_ptr<AdCore>& core, Event Owner::*event, const Args&... args) {
    auto* owner = static_cast<Owner*>(core->owner);
    if (!owner) return;
    const uint64_t generation = core->generation;
    (owner->*event).Raise([&] { return core->owner == owner && core->generation == generation; }, args...);
}

template <class Owner>
void DeliverLoad(const std::shared_ptr<AdCore>& core, const Pending& p) {
    // A failure leaves the loaded state alone, so an advert from an earlier successful load can
    // still be shown.
    if (p.failure) {
        TraceLine(core->kind, "failed").Unit(p.unit).Message(*p.failure).Write();
        RaiseOn(core, &Owner::OnAdFailedToLoad, *p.failure);
        return;
    }
    // Set before the event is raised, so an OnAdLoaded handler can call Show straight away.
    core->loaded = true;
    if (core->kind == Kind::Rewarded) core->loadedUnit = p.unit;
    TraceLine(core->kind, "loaded").Unit(p.unit).Write();
    RaiseOn(core, &Owner::OnAdLoaded);
}

void Deliver(const Pending& p) {
    if (p.what == Pending::What::Init) {
        if (p.onInitialized) p.onInitialized();
        return;
    }
    auto core = p.core.lock();
    // Drops requests whose object was deleted, destroyed or reset since they were queued. With
    // generation 3 at queueing and 4 now, nothing is traced or raised.
    if (!core || core->generation != p.generation || !core->owner) return;
    if (p.what == Pending::What::Load) {
        switch (core->kind) {
        case Kind::Banner: DeliverLoad<BannerView>(core, p); break;
        case Kind::Interstitial: DeliverLoad<InterstitialAd>(core, p); break;
        case Kind::Rewarded: DeliverLoad<RewardBasedVideoAd>(core, p); break;
        }
    } else if (core->kind == Kind::Interstitial) {
        RaiseOn(core, &InterstitialAd::OnAdOpening);
    } else if (core->kind == Kind::Rewarded) {
        RaiseOn(core, &RewardBasedVideoAd::OnAdOpening);
        RaiseOn(core, &RewardBasedVideoAd::OnAdStarted);
    }
}

// A call on an object after Destroy is written, and otherwise ignored.
bool Refused(const AdCore& core, const char* verb) {
    if (!core.destroyed) return false;
    TraceLine(core.kind, verb).Unit(core.unit).Message("destroyed").Write();
    return true;
}

bool ParseFailName(std::string_view name, std::string& key, std::string& err) {
    // The name must begin with "ads.fail.", the prefix RegisterAutomation registers; substr would
    // throw on a shorter one. "ads.fail.banner.High" gives the key "banner.High", while a name
    // without a second part has an empty floor and is rejected.
    std::string_view rest = name.substr(std::string_view("ads.fail.").size());
    const auto dot = rest.find('.');
    const std::string_view kind = rest.substr(0, dot);
    const std::string_view floor = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    const bool kindOk = std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
    const bool floorOk = std::find(std::begin(kFloors), std::end(kFloors), floor) != std::end(kFloors);
    if (!kindOk || !floorOk) {
        err = "unknown advert value '" + std::string(name) +
              "': expected ads.fail.KIND.FLOOR, KIND banner, interstitial or rewarded, FLOOR High, Medium or All";
        return false;
    }
    key = std::string(kind) + "." + std::string(floor);
    return true;
}

bool Reward(const std::vector<std::string>& words, std::string& err) {
    if (words.size() != 3) {
        err = "usage: ads reward AMOUNT TYPE";
        return false;
    }
    double amount = 0;
    const std::string& text = words[1];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // The whole word must be a number: "1.5" passes, but "1.5x" stops early and is refused.
    if (ec != std::errc() || end != text.data() + text.size()) {
        err = "expected a number, got '" + text + "'";
        return false;
    }
    auto& shown = S().fullScreen;
    // Searches from the top of the stack, so an interstitial shown over the video does not hide it
    // from this command.
    auto it = std::find_if(shown.rbegin(), shown.rend(), [](const Shown& s) { return s.core->kind == Kind::Rewarded; });
    if (it == shown.rend()) {
        err = "no rewarded video is being shown";
        return false;
    }
    if (it->rewarded) {
        err = "the video being shown has already rewarded";
        return false;
    }
    // Marked before the handlers run, so one showing pays out at most once, even if a handler
    // issues the command again.
    it->rewarded = true;
    // Copied because a handler may show or remove adverts, which changes the vector and
    // invalidates the iterator.
    const auto core = it->core;
    TraceLine(Kind::Rewarded, "rewarded").Unit(it->unit).Message(engine::FormatNumber(amount) + " " + words[2]).Write();
    RaiseOn(core, &RewardBasedVideoAd::OnAdRewarded, amount, words[2]);
    return true;
}

bool Close(const std::vector<std::string>& words, std::string& err) {
    if (words.size() != 1) {
        err = "usage: ads close";
        return false;
    }
    if (S().fullScreen.empty()) {
        err = "no interstitial or rewarded video is being shown";
        return false;
    }
    // Copied and popped before the event, so a handler that shows another advert pushes onto a
    // stack this one has already left. The copy also keeps the core alive. If the interstitial's
    // object was deleted meanwhile, the hide is traced but no event is raised.
    const Shown top = S().fullScreen.back();
    S().fullScreen.pop_back();
    TraceLine(top.core->kind, "hide").Unit(top.unit).Write();
    if (top.core->kind == Kind::Interstitial)
        RaiseOn(top.core, &InterstitialAd::OnAdClosed);
    else
        RaiseOn(top.core, &RewardBasedVideoAd::OnAdClosed);
    return true;
}

} // namespace

const char* AdSizeName(AdSize size) {
    switch (size) {
    case AdSize::Banner: return "Banner";
    case AdSize::SmartBanner: return "SmartBanner";
    case AdSize::MediumRectangle: return "MediumRectangle";
    }
    return "?";
}

const char* AdPositionName(AdPosition position) {
    switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
    }
    return "?";
}

// ---- MobileAds

void MobileAds::Initialize(std::function<void()> onInitialized) {
    Pending p{.what = Pending::What::Init, .due = engine::Time::realtimeAsDouble};
    p.onInitialized = std::move(onInitialized);
    Queue(std::move(p));
}

// Moves the due requests out of the queue before delivering any of them, because callbacks may
// queue more and that would invalidate the iteration. Anything they add, even an Open due at once,
// waits for the next call.
void MobileAds::Pump() {
    // Requests made by the callbacks below are due 0.2 s later at the earliest, so not in this pass.
    const double now = engine::Time::realtimeAsDouble + 1e-9;
    std::vector<Pending> due;
    auto& pending = S().pending;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // Delivers by due time, not by order of request: a load asked for at 1.0 s is due at 1.2 s, so
    // an Open queued at 1.1 s comes first when both are picked up at 1.25 s.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Pending& p : due) Deliver(p);
}

void MobileAds::RegisterAutomation() {
    auto& ids = S().hookIds;
    engine::AutomationHooks::ValueHandler fail;
    fail.get = [](std::string_view name, std::string& out, std::string& err) {
        std::string key;
        if (!ParseFailName(name, key, err)) return false;
        const auto dot = key.find('.');
        // Reports the value in effect, which is the override if there is one and otherwise the
        // setting.
        out = Failing(std::string_view(key).substr(0, dot), std::string_view(key).substr(dot + 1)) ? "true" : "false";
        return true;
    };
    fail.set = [](std::string_view name, std::string_view value, std::string& err) {
        std::string key;
        if (!ParseFailName(name, key, err)) return false;
        if (value != "true" && value != "false") {
            err = "expected true or false, got '" + std::string(value) + "'";
            return false;
        }
        S().failOverrides[key] = value == "true";
        return true;
    };
    ids.push_back(engine::AutomationHooks::AddValue("ads.fail.", std::move(fail)));
    // The words passed on still include the verb, which is why Reward expects three and Close one.
    ids.push_back(engine::AutomationHooks::AddCommand("ads", [](const std::vector<std::string>& words, std::string& err) {
        if (!words.empty() && words[0] == "reward") return Reward(words, err);
        if (!words.empty() && words[0] == "close") return Close(words, err);
        err = "usage: ads reward AMOUNT TYPE, or ads close";
        return false;
    }));
}

// Returns the service to its starting state and removes the automation hooks, so
// RegisterAutomation has to be called again to get them back.
void MobileAds::Reset() {
    auto& s = S();
    for (int id : s.hookIds) engine::AutomationHooks::Remove(id);
    s.hookIds.clear();
    s.pending.clear();
    s.banners.clear();
    s.fullScreen.clear();
    s.failOverrides.clear();
    // The rewarded video is a single static object that outlives a reset, so its handlers and load
    // state are cleared by hand.
    auto& video = RewardBasedVideoAd::Instance();
    video.OnAdLoaded.Clear();
    video.OnAdFailedToLoad.Clear();
    video.OnAdOpening.Clear();
    video.OnAdStarted.Clear();
    video.OnAdRewarded.Clear();
    video.OnAdClosed.Clear();
    AdCore& core = *video.core_;
    // Clearing the queue does not reach requests Pump has already moved out; the new generation
    // makes Deliver drop those if a callback calls Reset.
    ++core.generation;
    core.loaded = false;
    core.unit.clear();
    core.loadedUnit.clear();
}

// ---- BannerView

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : core_(std::make_shared<AdCore>(AdCore{.kind = Kind::Banner, .unit = std::move(unitId), .size = size, .position = position})) {
    core_->owner = this;
    S().banners.push_back(core_);
    TraceLine(Kind::Banner, "create").Unit(core_->unit).Size(size).Position(position).Write();
}

// The destroyed flag matters beyond the weak reference in the banner list: when a view is deleted
// inside its own event, the delivery still holds the core, and the flag keeps it out of the
// overlay.
BannerView::~BannerView() {
    core_->destroyed = true;  // a banner belongs to its view: it leaves the screen with it
    Disown(*core_);
}

void BannerView::LoadAd() {
    if (Refused(*core_, "load")) return;
    RequestLoad(core_, core_->unit);
}

void BannerView::Show() {
    if (Refused(*core_, "show")) return;
    core_->hidden = false;
    TraceLine(Kind::Banner, "show").Unit(core_->unit).Write();
}

// Independent of loading: a banner hidden before its load completes stays hidden until Show.
void BannerView::Hide() {
    if (Refused(*core_, "hide")) return;
    core_->hidden = true;
    TraceLine(Kind::Banner, "hide").Unit(core_->unit).Write();
}

void BannerView::Destroy() {
    if (Refused(*core_, "destroy")) return;
    core_->destroyed = true;
    // Drops a load still in flight. The owner stays set because the view itself still exists, and
    // later calls on it end in Refused.
    ++core_->generation;
    TraceLine(Kind::Banner, "destroy").Unit(core_->unit).Write();
}

bool BannerView::isShowing() const { return core_->loaded && !core_->hidden && !core_->destroyed; }
const std::string& BannerView::unitId() const { return core_->unit; }

// ---- InterstitialAd

InterstitialAd::InterstitialAd(std::string unitId)
    : core_(std::make_shared<AdCore>(AdCore{.kind = Kind::Interstitial, .unit = std::move(unitId)})) {
    core_->owner = this;
    TraceLine(Kind::Interstitial, "create").Unit(core_->unit).Write();
}

// Leaves the full-screen stack alone, so an advert already showing remains until closed, without
// further events.
InterstitialAd::~InterstitialAd() { Disown(*core_); }

void InterstitialAd::LoadAd() {
    if (Refused(*core_, "load")) return;
    RequestLoad(core_, core_->unit);
}

bool InterstitialAd::IsLoaded() const { return core_->loaded && !core_->destroyed; }

void InterstitialAd::Show() {
    if (Refused(*core_, "show")) return;
    if (!core_->loaded) {
        TraceLine(Kind::Interstitial, "show").Unit(core_->unit).Message("not loaded").Write();
        return;
    }
    core_->loaded = false;  // one load, one showing
    TraceLine(Kind::Interstitial, "show").Unit(core_->unit).Write();
    // The stack entry and the queued event are separate: the overlay reports the advert from now
    // on, while OnAdOpening waits for Pump.
    S().fullScreen.push_back({core_, core_->unit});
    RequestOpen(core_);
}

void InterstitialAd::Destroy() {
    if (Refused(*core_, "destroy")) return;
    core_->destroyed = true;
    core_->loaded = false;
    ++core_->generation;
    // Takes a showing advert off the screen without raising OnAdClosed.
    RemoveFromScreen(core_.get());
    TraceLine(Kind::Interstitial, "destroy").Unit(core_->unit).Write();
}

const std::string& InterstitialAd::unitId() const { return core_->unit; }

// ---- RewardBasedVideoAd

RewardBasedVideoAd::RewardBasedVideoAd() : core_(std::make_shared<AdCore>(AdCore{.kind = Kind::Rewarded})) {
    core_->owner = this;
}

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd video;
    return video;
}

void RewardBasedVideoAd::LoadAd(const std::string& unitId) {
    // Records the latest request only. If A is loaded and B is then requested, Show still presents
    // A until B's load succeeds and replaces it.
    core_->unit = unitId;
    RequestLoad(core_, unitId);
}

bool RewardBasedVideoAd::IsLoaded() const { return !core_->loadedUnit.empty(); }

void RewardBasedVideoAd::Show() {
    if (core_->loadedUnit.empty()) {
        TraceLine line(Kind::Rewarded, "show");
        if (!core_->unit.empty()) line.Unit(core_->unit);
        line.Message("not loaded").Write();
        return;
    }
    // Takes the unit and empties it in one step, so each load allows one showing and IsLoaded
    // turns false at once.
    const std::string unit = std::exchange(core_->loadedUnit, {});
    core_->loaded = false;
    TraceLine(Kind::Rewarded, "show").Unit(unit).Write();
    S().fullScreen.push_back({core_, unit});
    RequestOpen(core_);
}

// ---- Overlay

AdsOverlay AdsOverlayState() {
    AdsOverlay overlay;
    auto& banners = S().banners;
    // Purges dead banners first, which is why the lock in the loop below can be used without a
    // null check.
    std::erase_if(banners, [](const std::weak_ptr<AdCore>& b) {
        auto core = b.lock();
        return !core || core->destroyed;
    });
    for (const auto& b : banners) {
        const auto core = b.lock();
        if (core->loaded && !core->hidden) overlay.banners.push_back({core->unit, core->size, core->position});
    }
    // Goes from bottom to top, so with two interstitials stacked the later one overwrites the
    // earlier and the topmost of each kind is reported.
    for (const Shown& s : S().fullScreen)
        (s.core->kind == Kind::Interstitial ? overlay.interstitial : overlay.rewarded) = s.unit;
    return overlay;
}

} // namespace sdk
