#pragma once
// The 26 banner combinations of the ads manager (kind and screen position), in the order their fields
// are declared. Each X(name) is one combination; `bannerView##name` with `Loaded` and `Showing` are its
// fields.
// clang-format off
#define KB_BANNER_COMBINATIONS(X)     \
    X(Top)                            \
    X(Bottom)                         \
    X(TopLeft)                        \
    X(TopRight)                       \
    X(BottomLeft)                     \
    X(BottomRight)                    \
    X(Center)                         \
    X(RectangleTop)                   \
    X(RectangleBottom)                \
    X(RectangleTopLeft)               \
    X(RectangleTopRight)              \
    X(RectangleBottomLeft)            \
    X(RectangleBottomRight)           \
    X(RectangleCenter)                \
    X(FullAdaptiveCentre)             \
    X(FullAdaptiveTop)                \
    X(FullAdaptiveBottom)             \
    X(CustomWidthAdaptiveCentre)      \
    X(CustomWidthAdaptiveTop)         \
    X(CustomWidthAdaptiveTopLeft)     \
    X(CustomWidthAdaptiveTopRight)    \
    X(CustomWidthAdaptiveBottom)      \
    X(CustomWidthAdaptiveBottomLeft)  \
    X(CustomWidthAdaptiveBottomRight) \
    X(SmartTop)                       \
    X(SmartBottom)
// clang-format on

// The show family: X(operation, combination, kind, position). `CustomWidthAdaptiveCentre` has no show.
#define KB_BANNER_SHOWS(X)                                                                                 \
    X(showAdMobBannerTop, Top, Standard, Top)                                                              \
    X(showAdMobBannerBottom, Bottom, Standard, Bottom)                                                     \
    X(showAdMobBannerTopLeft, TopLeft, Standard, TopLeft)                                                  \
    X(showAdMobBannerTopRight, TopRight, Standard, TopRight)                                               \
    X(showAdMobBannerBottomLeft, BottomLeft, Standard, BottomLeft)                                         \
    X(showAdMobBannerBottomRight, BottomRight, Standard, BottomRight)                                      \
    X(showAdMobBannerCenter, Center, Standard, Center)                                                     \
    X(showAdMobRectangleBannerTop, RectangleTop, MediumRectangle, Top)                                     \
    X(showAdMobRectangleBannerBottom, RectangleBottom, MediumRectangle, Bottom)                            \
    X(showAdMobRectangleBannerTopLeft, RectangleTopLeft, MediumRectangle, TopLeft)                         \
    X(showAdMobRectangleBannerTopRight, RectangleTopRight, MediumRectangle, TopRight)                      \
    X(showAdMobRectangleBannerBottomLeft, RectangleBottomLeft, MediumRectangle, BottomLeft)                \
    X(showAdMobRectangleBannerBottomRight, RectangleBottomRight, MediumRectangle, BottomRight)             \
    X(showAdMobRectangleBannerCenter, RectangleCenter, MediumRectangle, Center)                            \
    X(showAdmobAdpativeBannerTop, FullAdaptiveTop, FullWidthAdaptive, Top)                                 \
    X(showAdmobAdpativeBannerBottom, FullAdaptiveBottom, FullWidthAdaptive, Bottom)                        \
    X(showAdmobAdpativeBannerCenter, FullAdaptiveCentre, FullWidthAdaptive, Center)                        \
    X(showAdmobAdpativeBannerTopCustomWidth, CustomWidthAdaptiveTop, CustomWidthAdaptive, Top)             \
    X(showAdmobAdpativeBannerTopLeftCustomWidth, CustomWidthAdaptiveTopLeft, CustomWidthAdaptive, TopLeft) \
    X(showAdmobAdpativeBannerTopRightCustomWidth, CustomWidthAdaptiveTopRight, CustomWidthAdaptive,        \
      TopRight)                                                                                            \
    X(showAdmobAdpativeBannerBottomLeftCustomWidth, CustomWidthAdaptiveBottomLeft, CustomWidthAdaptive,    \
      BottomLeft)                                                                                          \
    X(showAdmobAdpativeBannerBottomRightCustomWidth, CustomWidthAdaptiveBottomRight, CustomWidthAdaptive,  \
      BottomRight)                                                                                         \
    X(showAdmobAdpativeBannerBottomCustomWidth, CustomWidthAdaptiveBottom, CustomWidthAdaptive, Bottom)    \
    X(showAdmobSmartBannerTop, SmartTop, Smart, Top)                                                       \
    X(showAdmobSmartBannerBottom, SmartBottom, Smart, Bottom)
