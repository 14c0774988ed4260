// The browser-argument list every web-view window is built with. WebKit views take no browser
// arguments, so the list only travels with the window settings; a Chromium-based view applies it.
#pragma once

#include <string_view>

namespace purrlin::assets {

inline constexpr std::string_view WEBVIEW_BROWSER_ARGS =
    "--autoplay-policy=no-user-gesture-required --disable-background-networking --disable-sync "
    "--disable-extensions --disable-gpu-shader-disk-cache --disable-component-update "
    "--disable-default-apps --disable-domain-reliability --disable-speech-api "
    "--disable-print-preview --no-pings --renderer-process-limit=1 --num-raster-threads=1 "
    "--disk-cache-size=1048576 --disable-background-timer-throttling "
    "--disable-backgrounding-occluded-windows --disable-renderer-backgrounding "
    "--disable-features=Translate,BackForwardCache,MediaRouter,OptimizationHints,"
    "CalculateNativeWinOcclusion,SpareRendererForSitePerProcess,SpellCheck,"
    "AutofillServerCommunication,AudioServiceOutOfProcess,GlobalMediaControls,"
    "HardwareMediaKeyHandling,MediaSessionService,PictureInPicture,LiveCaption,"
    "HeavyAdIntervention,InterestFeedContentSuggestions,OptimizationTargetPrediction "
    "--js-flags=\"--max-old-space-size=40 --optimize-for-size\"";

}  // namespace purrlin::assets
