#pragma once
// The advert test panel's buttons: banners in each slot and position, a rewarded video, hiding.
// Each goes to the live advert manager and does nothing without one.
#include "platform/engine/Component.h"

namespace game {

class TestAds : public engine::Behaviour {
    ENGINE_COMPONENT(TestAds, engine::Behaviour)
public:
    void ShowBannerTopLeft();
    void ShowBannerTopRight();
    void ShowBannerBottomLeft();
    void ShowBannerBottomCenter();
    void TestAdsRewarded();
    void HideAllBanners();
};

} // namespace game
