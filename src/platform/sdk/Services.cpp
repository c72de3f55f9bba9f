#include "platform/sdk/Services.h"

#include "platform/sdk/Ads.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/RemoteConfig.h"

namespace sdk {

void Services::RegisterAutomation() {
    MobileAds::RegisterAutomation();
    RemoteConfig::RegisterAutomation();
}

void Services::Pump() {
    MobileAds::Pump();
    RemoteConfig::Pump();
}

void Services::Reset() {
    MobileAds::Reset();
    RemoteConfig::Reset();
    Analytics::Reset();
    // Resetting drops the services' automation names with the rest of their state.
    RegisterAutomation();
}

} // namespace sdk
