/*
 * Ties the test panel's operation names to one-line handlers. Each handler reads
 * AdsHandler::Instance afresh when it runs, so no pointer to the manager is kept between presses
 * and one that has gone away is not called.
 */
#include "ads/TestAds.h"

#include "ads/AdsHandler.h"

namespace game {

ENGINE_REGISTER(TestAds) {
    // The quoted names are plain text matched at run time: renaming a method leaves its operation
    // name as it was.
    c.op("ShowBannerTopLeft", &TestAds::ShowBannerTopLeft)
        .op("ShowBannerTopRight", &TestAds::ShowBannerTopRight)
        .op("ShowBannerBottomLeft", &TestAds::ShowBannerBottomLeft)
        .op("ShowBannerBottomCenter", &TestAds::ShowBannerBottomCenter)
        .op("TestAdsRewarded", &TestAds::TestAdsRewarded)
        .op("HideAllBanners", &TestAds::HideAllBanners);
}

void TestAds::ShowBannerTopLeft() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowBanner1(sdk::AdSize::Banner, sdk::AdPosition::TopLeft);
}

void TestAds::ShowBannerTopRight() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowBanner2(sdk::AdSize::Banner, sdk::AdPosition::TopRight);
}

void TestAds::ShowBannerBottomLeft() {
    // Shares ShowBanner3 with the bottom-centre button, which differs in size and position.
    if (AdsHandler* ads = AdsHandler::Instance.get())
        ads->ShowBanner3(sdk::AdSize::MediumRectangle, sdk::AdPosition::BottomLeft);
}

void TestAds::ShowBannerBottomCenter() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowBanner3(sdk::AdSize::Banner, sdk::AdPosition::Bottom);
}

void TestAds::TestAdsRewarded() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowRewardedAds();
}

void TestAds::HideAllBanners() {
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->HideBannerAds();
}

} // namespace game
