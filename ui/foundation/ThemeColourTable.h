#pragma once

/*
    Every theme colour the interface reads, as one table that the declarations, the definitions, the
    palette passes and the row list are all expanded from.

    THEME   (name, default, dark rule, light rule, in remap set): written by the dark pass, then
            rewritten by the light pass on a light background (asDark: the light pass leaves it).
    DERIVED (name, default, dark rule, light rule, in remap set): alpha variants and copies of other
            theme colours, written after each pass by updateDerivedColours.
    ALIAS   (name, slot): a second name of a slot that another panel family reads under its own name.
    FIXED   (name, value): constants; a theme change never reaches them.

    Rows are written in table order, so a rule may only name colours of earlier rows (texts first).
    The rules read the palette P, the pastel-adjusted seeds, and these helpers of the palette passes:
    derive (colour, anchor), alpha (colour, byte), alphaF (colour, 0..1), opaque (colour),
    lightAccent (anchor, brightness), lightSurface (offset, mix[, alpha]), overAccent (anchor, brightness, mix),
    bgHSB (saturation factor, saturation cap, brightness drop, brightness floor[, alpha]),
    tone (colour, amount, alpha), overlay (below, above), behindText (colour, text), seedBackground;
    anchors bg, panel, primary, secondary.
*/

// clang-format off
#define ORVALENT_THEME_COLOUR_TABLE(THEME, DERIVED, ALIAS, FIXED) \
    /* Fixed colours the rules and the widgets read. */ \
    FIXED   (fixedTransparent,           0x00000000) \
    FIXED   (fixedTransparentV2,         0x00000000) \
    FIXED   (fixedTransparentV3,         0x00000000) \
    FIXED   (fixedTransparentV5,         0x00000000) \
    FIXED   (fixedTransparentV6,         0x00000000) \
    FIXED   (fixed999999A30,             0x4c999999) \
    FIXED   (fixed999999A30V2,           0x4c999999) \
    FIXED   (fixed555555V5,              0xff555555) \
    FIXED   (fixed555555V7,              0xff555555) \
    FIXED   (fixed888888,                0xff888888) \
    FIXED   (fixedBlackV3,               0xff000000) \
    FIXED   (blackoutFill,               0xff0a0a0a) /* blackout overlay: its fill under a light theme */ \
    FIXED   (fixedBlackA20V2,            0x33000000) \
    FIXED   (fixedBlackA20V4,            0x33000000) \
    FIXED   (fixedBlackA20V5,            0x33000000) \
    FIXED   (fixedBlackA25V5,            0x40000000) \
    FIXED   (fixedBlackA33V4,            0x55000000) \
    FIXED   (fixedBlackA82,              0xd0000000) \
    FIXED   (fixedWhiteA8V2,             0x14ffffff) \
    FIXED   (fixedWhiteA10V2,            0x1affffff) \
    FIXED   (fixedWhiteA40V6,            0x66ffffff) \
    FIXED   (warningText,                0xffffb347) /* dialogs: a warning on a dark surface */ \
    FIXED   (warningTextOnLight,         0xffa34a00) /* dialogs: a warning on a light surface */ \
    FIXED   (fixedErrorV3,               0xffff0000) \
    FIXED   (fixedErrorA20,              0x33ff0000) \
    FIXED   (dropTargetInvalid,          0xffe05555) /* graph panel: a drop that is not allowed */ \
    FIXED   (fixedFfff00V7,              0xffffff00) \
    FIXED   (statusGreen,                0xff008000) /* optimisation read-out: status texts */ \
    FIXED   (statusOrange,               0xffffa500) \
    FIXED   (statusRed,                  0xffff0000) \
    FIXED   (statusMagenta,              0xffff00ff) \
    FIXED   (fixedBackgroundTintedA70,   0xb20c0213) \
    FIXED   (fixed3f1e4f,                0xff3f1e4f) \
    FIXED   (fixed6b1ae5,                0xff6b1ae5) \
    FIXED   (fixed747474,                0xff747474) \
    FIXED   (fixedDcdcdc,                0xffdcdcdc) \
    FIXED   (fixed222222,                0xff222222) /* editor: button surface of the blackout overlay */ \
    FIXED   (pillBorder,                 0xff999999) /* the same in both palettes */ \
    FIXED   (presetTableShadeTop,        0x99000000) /* preset tables: stops of the background gradient */ \
    FIXED   (presetTableShadeBottom,     0xb2000000) \
    \
    /* Text colours: written first, many rules below name them. */ \
    THEME   (textOnTheme,                0xffffffff, argb (0xffffffff), argb (0xff111827), true) \
    THEME   (textStrong,                 0xffe0e0e0, argb (0xffe0e0e0), argb (0xff111827), true) \
    THEME   (textSubtle,                 0xffd3d3d3, argb (0xffd3d3d3), argb (0xff374151), true) \
    THEME   (textFaint,                  0x99ffffff, argb (0x99ffffff), argb (0xff6b7280), true) \
    THEME   (textPrimary,                0xffffffff, P.textPrimary, P.textPrimary, true) \
    THEME   (textSecondary,              0xffd3d3d3, P.textSecondary, P.textSecondary, true) \
    THEME   (textMuted,                  0x99ffffff, P.textMuted, P.textMuted, true) /* editor: tertiary text */ \
    \
    /* Backgrounds and surfaces. */ \
    THEME   (background,                 0xff0a0a0a, P.background, opaque (seedBackground), true) /* editor: background base */ \
    THEME   (backgroundV2,               0xff0a0a0a, P.background, opaque (seedBackground), true) \
    THEME   (backgroundElevated,         0xff1a1a1a, P.backgroundElevated, lightSurface (0.045f, 0.18f), true) /* editor: panel background */ \
    THEME   (backgroundElevatedV2,       0xff1a1a1a, P.backgroundElevated, lightSurface (0.045f, 0.18f), true) \
    THEME   (backgroundElevatedA35,      0x591a1a1a, alphaF (P.backgroundElevated, 0.35f), bgHSB (0.18f, 1.0f, 0.1f, 0.0f), true) \
    THEME   (backgroundTinted,           0xff0c0213, P.backgroundTinted, lightSurface (0.02f, 0.24f), true) /* editor: dark background */ \
    THEME   (backgroundTintedV4,         0xff0c0213, P.backgroundTinted, lightSurface (0.02f, 0.24f), true) \
    THEME   (backgroundTintedV5,         0xff0c0213, P.backgroundTinted, lightSurface (0.02f, 0.24f), true) \
    THEME   (neutral,                    0xff666666, P.neutral, P.neutral, false) /* editor: muted text of the blackout overlay */ \
    THEME   (bg000000V2,                 0xff000000, derive (0xff000000, bg), lightSurface (0.045f, 0.18f), true) \
    THEME   (bg555555V2,                 0xff555555, derive (0xff555555, bg), bgHSB (0.06f, 0.18f, 0.3f, 0.18f), false) \
    THEME   (bg060010V5,                 0xff060010, derive (0xff060010, bg), bgHSB (0.08f, 0.18f, 0.24f, 0.18f), true) \
    THEME   (bg060010V10,                0xff060010, derive (0xff060010, bg), lightSurface (0.04f, 0.14f), true) \
    THEME   (bg060010V11,                0xff060010, derive (0xff060010, bg), textOnTheme, true) \
    THEME   (bg060010A25,                0x40060010, alphaF (derive (0xff060010, bg), 0.25f), alphaF (textOnTheme, 0.06f), true) \
    THEME   (bg060010A55V2,              0x8c060010, alpha (derive (0xff060010, bg), 0x8c), alpha (textOnTheme, 0x0e), true) \
    THEME   (bg040008V3,                 0xff040008, derive (0xff040008, bg), lightSurface (-0.02f, 0.12f), true) \
    THEME   (backgroundDeep,             0xff060010, derive (0xff060010, bg), lightSurface (0.04f, 0.14f), true) \
    THEME   (analysisShade,              0xff040008, derive (0xff040008, bg), lightSurface (-0.02f, 0.12f), true) \
    THEME   (analysisGrid,               0xff555555, derive (0xff555555, bg), bgHSB (0.06f, 0.18f, 0.3f, 0.18f), true) \
    THEME   (greyMid,                    0xff999999, argb (0xff999999), bgHSB (0.05f, 0.18f, 0.34f, 0.18f), false) \
    THEME   (greyMidA30,                 0x4c999999, alpha (greyMid, 0x4c), alpha (bgHSB (0.05f, 0.18f, 0.34f, 0.18f), 0x66), true) \
    THEME   (colour535353,               0xff535353, argb (0xff535353), asDark, false) \
    THEME   (textOnThemeA4V4,            0x0affffff, alphaF (textOnTheme, 0.04f), bgHSB (0.18f, 1.0f, 0.16f, 0.0f), true) \
    THEME   (colourFfffffA5,             0x0dffffff, argb (0x0dffffff), alpha (textOnTheme, 0x0d), true) \
    THEME   (colourFfffffA8,             0x14ffffff, argb (0x14ffffff), alpha (textOnTheme, 0x14), true) \
    THEME   (whiteA4,                    0x0affffff, alpha (white, 0x0a), alphaF (textOnTheme, 0.035f), true) \
    THEME   (whiteA10,                   0x1affffff, alpha (white, 0x1a), alphaF (textOnTheme, 0.1f), true) \
    THEME   (colourDcdcdcA60,            0x99dcdcdc, alpha (fixedDcdcdc, 0x99), alpha (white, 0xb8), true) \
    THEME   (colour747474A70,            0xb2747474, alpha (fixed747474, 0xb2), alpha (textOnTheme, 0x24), true) \
    THEME   (fixedBlackA20V5Copy,        0x33000000, fixedBlackA20V5, alpha (textOnTheme, 0x1f), true) \
    THEME   (fixedWhiteA40V6Copy,        0x66ffffff, fixedWhiteA40V6, alpha (white, 0x8c), true) \
    THEME   (transparentV7,              0x00000000, fixedTransparentV5, transparent, true) \
    THEME   (transparentV8,              0x00000000, fixedTransparentV5, fixedTransparentV5, true) \
    THEME   (transparentV9,              0x00000000, fixedTransparentV5, fixedTransparentV5, true) \
    THEME   (transparentV10,             0x00000000, fixedTransparentV5, transparent, true) \
    THEME   (transparentV11,             0x00000000, fixedTransparentV5, fixedTransparentV5, true) \
    THEME   (editorBackground,           0xa6000000, alpha (black, 0xa6), alpha (white, 0xd9), true) \
    THEME   (glassTint,                  0x45000000, alpha (black, 0x45), alpha (white, 0x45), true) \
    \
    /* Panels: tint, shade, overlays and toned surfaces. */ \
    THEME   (panelSurfaceV2,             0xff1a1a2e, P.panelSurface, P.panelSurface, true) \
    THEME   (panelTintA34,               0x574e198e, alpha (P.panelTint, 0x57), alpha (lightSurface (0.055f, 0.3f), 0x8f), true) \
    THEME   (panelTintA34V2,             0x574e198e, alpha (P.panelTint, 0x57), lightSurface (-0.07f, 0.4f), false) \
    THEME   (panel3f1e4fA48,             0x7a3f1e4f, alpha (derive (fixed3f1e4f, panel), 0x7a), alpha (lightSurface (0.01f, 0.24f), 0x75), true) \
    THEME   (panel3f1e4fA48V2,           0x7a3f1e4f, alpha (derive (fixed3f1e4f, panel), 0x7a), lightSurface (-0.1f, 0.34f), false) \
    THEME   (panel241031A40,             0x66241031, alpha (derive (0xff241031, panel), 0x66), lightSurface (0.015f, 0.24f, 0.68f), true) \
    THEME   (panelTintOverlay,           0xff210f37, overlay (P.background, alpha (P.panelTint, 0x57)), overlay (opaque (seedBackground), alpha (lightSurface (0.055f, 0.3f), 0x8f)), true) \
    THEME   (panelShadeOverlay,          0xff23132b, overlay (P.background, alpha (derive (fixed3f1e4f, panel), 0x7a)), overlay (opaque (seedBackground), alpha (lightSurface (0.01f, 0.24f), 0x75)), true) \
    THEME   (panelTintA34TonedBaseV2,    0xad4e198e, tone (alpha (P.panelTint, 0x57), basePastel, 0.68f), tone (alpha (lightSurface (0.055f, 0.3f), 0x8f), basePastel, 0.68f), true) \
    THEME   (panelTintA34TonedStacked,   0xb84e198e, tone (alpha (P.panelTint, 0x57), stackedPastel, 0.72f), tone (alpha (lightSurface (0.055f, 0.3f), 0x8f), stackedPastel, 0.72f), true) \
    THEME   (panel3f1e4fA48TonedBase,    0xad3f1e4f, tone (alpha (derive (fixed3f1e4f, panel), 0x7a), basePastel, 0.68f), tone (alpha (lightSurface (0.01f, 0.24f), 0x75), basePastel, 0.68f), true) \
    THEME   (panel3f1e4fA48TonedStacked, 0xb83f1e4f, tone (alpha (derive (fixed3f1e4f, panel), 0x7a), stackedPastel, 0.72f), tone (alpha (lightSurface (0.01f, 0.24f), 0x75), stackedPastel, 0.72f), true) \
    \
    /* Primary accent family. */ \
    THEME   (accentPrimary,              0xffc315ff, P.accentPrimary, lightAccent (primary, 0.78f), true) \
    THEME   (accentPrimaryV8,            0xffc315ff, P.accentPrimary, lightAccent (primary, 0.78f), true) \
    THEME   (accentPrimaryV11,           0xffc315ff, P.accentPrimary, lightAccent (primary, 0.78f), true) \
    THEME   (accentPrimaryV17,           0xffc315ff, P.accentPrimary, lightAccent (primary, 0.78f), true) \
    THEME   (accentPrimaryV19,           0xffc315ff, P.accentPrimary, alpha (lightAccent (primary, 0.78f), 0x38), true) \
    THEME   (accentPrimaryV21,           0xffc315ff, P.accentPrimary, lightAccent (primary, 0.78f), true) \
    THEME   (accentPrimaryA50,           0x80c315ff, alpha (P.accentPrimary, 0x80), alpha (lightAccent (primary, 0.78f), 0x1f), true) \
    THEME   (accentPrimaryA75V3,         0xbfc315ff, alpha (P.accentPrimary, 0xbf), alpha (lightAccent (primary, 0.78f), 0x2e), true) \
    THEME   (accentPrimaryA85V4,         0xd9c315ff, alpha (P.accentPrimary, 0xd9), alpha (lightAccent (primary, 0.78f), 0xc7), true) \
    THEME   (accentPrimaryA85V7,         0xd9c315ff, alpha (P.accentPrimary, 0xd9), alpha (lightAccent (primary, 0.78f), 0xd1), false) \
    THEME   (accentPrimaryA85V8,         0xd9c315ff, alpha (P.accentPrimary, 0xd9), alpha (lightAccent (primary, 0.78f), 0xd1), true) \
    THEME   (accentPrimaryMatchedAlpha,  0xd9c315ff, alpha (P.accentPrimary, accentPrimaryA85V7.getAlpha()), alpha (lightAccent (primary, 0.78f), 0xc7), true) \
    THEME   (editorOutline,              0xbfc315ff, alpha (P.accentPrimary, 0xbf), alpha (lightAccent (primary, 0.78f), 0xbf), true) \
    THEME   (sliderFill,                 0xb3c315ff, alpha (P.accentPrimary, 0xb3), alpha (lightAccent (primary, 0.78f), 0xb3), true) \
    THEME   (accentPrimaryDeep,          0xffaa14f0, P.accentPrimaryDeep, lightAccent (primary, 0.74f), true) \
    THEME   (accentPrimaryBright,        0xffe519ff, P.accentPrimaryBright, lightAccent (primary, 0.84f), true) \
    THEME   (accentPrimaryBrightA40,     0x66e519ff, alpha (P.accentPrimaryBright, 0x66), alpha (lightAccent (primary, 0.84f), 0x1a), true) \
    THEME   (accentPrimaryBrightA65,     0xa6e519ff, alpha (P.accentPrimaryBright, 0xa6), alpha (lightAccent (primary, 0.84f), 0x24), true) \
    THEME   (accentPrimaryBrightA75V3,   0xbfe519ff, alpha (P.accentPrimaryBright, 0xbf), alpha (lightAccent (primary, 0.84f), 0xb8), true) \
    THEME   (accentPrimaryBrightA75V5,   0xbfe519ff, alpha (P.accentPrimaryBright, 0xbf), alpha (lightAccent (primary, 0.84f), 0xb8), false) \
    THEME   (accentPrimaryBrightMatchedAlpha, 0xbfe519ff, alpha (P.accentPrimaryBright, accentPrimaryBrightA75V5.getAlpha()), alpha (lightAccent (primary, 0.84f), 0xad), true) \
    THEME   (primaryC916eaV3,            0xffc916ea, derive (0xffc916ea, primary), lightAccent (primary, 0.84f), true) \
    THEME   (primaryD835ffV2,            0xffd835ff, derive (0xffd835ff, primary), lightAccent (primary, 0.84f), true) \
    THEME   (accentFuchsia,              0xffc916ea, derive (0xffc916ea, primary), lightAccent (primary, 0.84f), true) \
    THEME   (accentGlow,                 0xffc315ff, derive (0xffc315ff, primary), overAccent (primary, 0.74f, 0.42f), true) \
    THEME   (orbMagenta,                 0xffc315ff, derive (0xffc315ff, primary), overAccent (primary, 0.70f, 0.36f), true) \
    THEME   (sheenMagenta,               0xffc315ff, derive (0xffc315ff, primary), overAccent (primary, 0.66f, 0.30f), true) \
    THEME   (neonMagenta,                0xfff702f6, derive (0xfff702f6, primary), overAccent (primary, 0.76f, 0.44f), true) \
    \
    /* Violet, indigo and fuchsia roles. */ \
    THEME   (accentBlueViolet,           0xff5518ff, P.accentViolet, P.accentViolet, true) \
    THEME   (accentVioletV6,             0xff5518ff, P.accentViolet, asDark, false) \
    THEME   (accentVioletA55,            0x8c5518ff, alpha (P.accentViolet, 0x8c), alpha (P.accentViolet, 0x7a), true) \
    THEME   (accentVioletA85V2,          0xd95518ff, alpha (P.accentViolet, 0xd9), alpha (P.accentViolet, 0xb8), true) \
    THEME   (accentVioletA85V3,          0xd95518ff, alpha (P.accentViolet, 0xd9), alpha (P.accentViolet, 0xb8), true) \
    THEME   (accentIndigoA50,            0x806a0bf2, alpha (P.accentIndigo, 0x80), alpha (P.accentIndigo, 0x3d), true) \
    THEME   (accentFuchsiaA50,           0x80d00ff2, alpha (P.accentFuchsia, 0x80), alpha (P.accentFuchsia, 0x47), true) \
    \
    /* Level meter bar gradient: low end, high end, middle. */ \
    THEME   (meterGradientLow,           0xff6a0bf2, P.accentIndigo, P.accentIndigo, true) \
    THEME   (meterGradientHigh,          0xffd00ff2, P.accentFuchsia, P.accentFuchsia, true) \
    THEME   (meterGradientMid,           0xff5553a4, derive (0xff5553a4, primary), lightAccent (primary, 0.7f), true) \
    THEME   (meterSurface,               0x00000000, fixedTransparent, lightSurface (0.045f, 0.18f, 0.85f), true) /* meter sections: clear on dark, a light card on light */ \
    \
    /* Secondary accent family. */ \
    THEME   (accentSecondary,            0xff511ce3, P.accentSecondary, lightAccent (secondary, 0.7f), true) \
    THEME   (responseCurveHigh,          0xffff00f4, derive (0xffff00f4, secondary), lightAccent (secondary, 0.78f), true) /* crossfeed panel: high-path curve */ \
    THEME   (accentSecondaryV3,          0xff511ce3, P.accentSecondary, lightAccent (secondary, 0.7f), true) \
    THEME   (accentSecondaryV6,          0xff511ce3, P.accentSecondary, lightAccent (secondary, 0.7f), true) \
    THEME   (accentSecondaryA26,         0x42511ce3, alphaF (P.accentSecondary, 0.26f), alphaF (lightAccent (primary, 0.78f), 0.55f), true) \
    THEME   (accentSecondaryBrightV2,    0xff7030e8, P.accentSecondaryBright, lightAccent (secondary, 0.76f), true) \
    THEME   (accentSecondaryMutedA52,    0x857f39d0, alpha (P.accentSecondaryMuted, 0x85), alpha (lightAccent (secondary, 0.7f), 0x75), true) \
    THEME   (accentSecondaryMutedMatchedAlpha, 0x857f39d0, alpha (P.accentSecondaryMuted, accentSecondaryMutedA52.getAlpha()), alpha (lightAccent (secondary, 0.7f), accentSecondaryMutedA52.getAlpha()), true) \
    THEME   (secondary5c1ce3,            0xff5c1ce3, derive (0xff5c1ce3, secondary), lightAccent (secondary, 0.76f), true) \
    THEME   (secondary5c1ce3V2,          0xff5c1ce3, derive (0xff5c1ce3, secondary), lightAccent (secondary, 0.76f), true) \
    THEME   (secondaryA310bd,            0xffa310bd, derive (0xffa310bd, secondary), lightAccent (secondary, 0.66f), true) \
    THEME   (secondaryA310bdV2,          0xffa310bd, derive (0xffa310bd, secondary), lightAccent (secondary, 0.66f), true) \
    THEME   (secondary4caf50,            0xff4caf50, derive (0xff4caf50, secondary), asDark, false) \
    THEME   (secondary5b15b6V6,          0xff5b15b6, derive (0xff5b15b6, secondary), asDark, true) \
    THEME   (analysisTrace,              0xff5b15b6, derive (0xff5b15b6, secondary), lightAccent (secondary, 0.62f), true) \
    THEME   (secondary6b1ae5A96,         0xf56b1ae5, alpha (derive (fixed6b1ae5, secondary), 0xf5), alpha (lightAccent (primary, 0.78f), 0x94), true) \
    THEME   (secondary6b1ae5V3,          0xf56b1ae5, alpha (derive (fixed6b1ae5, secondary), secondary6b1ae5A96.getAlpha()), alpha (lightAccent (primary, 0.78f), secondary6b1ae5A96.getAlpha()), true) \
    /* Deep accent shades of the backgrounds: accent-tinted surfaces on a light background. */ \
    THEME   (violet,                     0xff8b00ff, derive (0xff8b00ff, secondary), overAccent (secondary, 0.70f, 0.40f), true) \
    THEME   (plum,                       0xff650074, derive (0xff650074, secondary), overAccent (secondary, 0.64f, 0.34f), true) \
    THEME   (plumDark,                   0xff3d0246, derive (0xff3d0246, secondary), overAccent (secondary, 0.60f, 0.26f), true) \
    THEME   (berry,                      0xff5d0366, derive (0xff5d0366, secondary), overAccent (secondary, 0.62f, 0.30f), true) \
    THEME   (wine,                       0xff4a0e5c, derive (0xff4a0e5c, secondary), overAccent (secondary, 0.60f, 0.28f), true) \
    THEME   (amethyst,                   0xff7b2cbf, derive (0xff7b2cbf, secondary), overAccent (secondary, 0.68f, 0.38f), true) \
    THEME   (lavender,                   0xff9d4edd, derive (0xff9d4edd, secondary), overAccent (secondary, 0.76f, 0.46f), true) \
    THEME   (electricPurple,             0xff9611ff, derive (0xff9611ff, secondary), overAccent (secondary, 0.72f, 0.42f), true) \
    THEME   (orbPurple,                  0xff9611ff, derive (0xff9611ff, secondary), overAccent (secondary, 0.72f, 0.36f), true) \
    THEME   (indigo,                     0xff6b1ae5, derive (0xff6b1ae5, secondary), overAccent (secondary, 0.70f, 0.40f), true) \
    /* Preset browser: table rows, cell texts, search field and filter menu. */ \
    THEME   (presetRowSelected,          0xff6a4a8a, behindText (derive (0xff6a4a8a, secondary), argb (0xffeeeeff)), behindText (overAccent (secondary, 0.86f, 0.34f), textOnTheme), true) \
    THEME   (presetRowOdd,               0xff2a1a3a, derive (0xff2a1a3a, panel), lightSurface (0.03f, 0.2f), true) \
    THEME   (presetRowEven,              0xff1a0a2a, derive (0xff1a0a2a, panel), lightSurface (0.0f, 0.2f), true) \
    THEME   (presetCategoryText,         0xffaa88dd, derive (0xffaa88dd, secondary), lightAccent (secondary, 0.5f), true) \
    THEME   (presetUserText,             0xff88ddaa, argb (0xff88ddaa), argb (0xff1f7a4c), true) \
    THEME   (presetResetText,            0xffffa500, argb (0xffffa500), argb (0xffb45309), true) \
    THEME   (presetRowText,              0xffeeeeff, argb (0xffeeeeff), textOnTheme, true) \
    THEME   (presetLoadFlash,            0xffc916ea, derive (0xffc916ea, primary), lightAccent (primary, 0.78f), true) \
    THEME   (presetSearchBackground,     0x1a0c0213, alpha (P.backgroundTinted, 0x1a), alpha (textOnTheme, 0x0d), true) \
    THEME   (presetSearchOutline,        0xff4a3a6a, derive (0xff4a3a6a, secondary), lightAccent (secondary, 0.7f), true) \
    THEME   (presetMenuBackground,       0xf20c0213, alpha (P.backgroundTinted, 0xf2), lightSurface (0.02f, 0.24f, 0.95f), true) \
    THEME   (presetMenuItem,             0x800c0213, alpha (P.backgroundTinted, 0x80), lightSurface (0.06f, 0.24f, 0.5f), true) \
    \
    /* Alpha variants and copies, rewritten after each pass. */ \
    DERIVED (textOnThemeCopy,            0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV2,          0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV5,          0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV7,          0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV8,          0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV10,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV11,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV12,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV13,         0xffffffff, textOnTheme, textOnTheme, false) \
    DERIVED (textOnThemeCopyV14,         0xffffffff, textOnTheme, textOnTheme, false) \
    DERIVED (textOnThemeCopyV15,         0xffffffff, textOnTheme, textOnTheme, false) \
    DERIVED (textOnThemeCopyV18,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV19,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeCopyV20,         0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (editorText,                 0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (sliderThumbRing,            0xffffffff, textOnTheme, textOnTheme, true) \
    DERIVED (textOnThemeA15V4,           0x26ffffff, alpha (textOnTheme, 0x26), alphaF (textOnTheme, 0.15f), true) \
    DERIVED (textOnThemeA30V5,           0x4cffffff, alpha (textOnTheme, 0x4c), alpha (textOnTheme, 0x57), true) \
    DERIVED (textOnThemeA40V2,           0x66ffffff, alpha (textOnTheme, 0x66), alpha (textOnTheme, 0x66), true) \
    DERIVED (textOnThemeA85,             0xd9ffffff, alpha (textOnTheme, 0xd9), alpha (textOnTheme, 0xd9), true) \
    DERIVED (sliderTrack,                0x2effffff, alpha (textOnTheme, 0x2e), alpha (textOnTheme, 0x2e), true) \
    DERIVED (analysisLabel,              0xb8ffffff, alphaF (textPrimary, 0.72f), alphaF (textPrimary, 0.72f), true) \
    DERIVED (textStrongCopy,             0xffe0e0e0, textStrong, textStrong, true) \
    DERIVED (textStrongCopyV2,           0xffe0e0e0, textStrong, textStrong, true) \
    DERIVED (glowCentre,                 0x30aa14f0, alpha (accentPrimaryDeep, 0x30), alpha (accentPrimaryDeep, 0x30), true) \
    DERIVED (glowEdge,                   0x00aa14f0, alpha (accentPrimaryDeep, 0x00), alpha (accentPrimaryDeep, 0x00), true) \
    \
    /* Other names of the same slots. */ \
    ALIAS   (primaryText,                textPrimary) /* editor: primary text */ \
    ALIAS   (analysisTraceAlt,           accentPrimary) /* editor: primary accent */ \
    ALIAS   (sliderThumbCore,            accentPrimary) \
    ALIAS   (responseCurveCombined,      accentBlueViolet) /* crossfeed panel: combined curve */ \
    ALIAS   (responseCurveLow,           meterGradientHigh) /* crossfeed panel: lowpass curve */ \
    ALIAS   (accentOrchid,               accentPrimaryDeep) /* palette role 14 */ \
    ALIAS   (frameGradientMid,           accentPrimaryDeep) /* palette role 14 */ \
    ALIAS   (accentHighlight,            primaryC916eaV3) /* editor: light accent */ \
    ALIAS   (fieldFocusOutline,          primaryC916eaV3) \
    ALIAS   (outlineGradientEnd,         primaryC916eaV3) \
    ALIAS   (frameGradientEnd,           primaryC916eaV3) \
    ALIAS   (fieldOutline,               accentSecondary) \
    ALIAS   (outlineGradientStart,       accentSecondary) \
    ALIAS   (frameGradientStart,         accentSecondary) \
    ALIAS   (fieldBackground,            backgroundElevated) \
    ALIAS   (buttonSurface,              backgroundTinted) \
    ALIAS   (surfaceDeep,                backgroundTinted) \
    ALIAS   (surfaceShadow,              bg060010V5) \
    ALIAS   (popupBackground,            bg060010V5) \
    ALIAS   (menuBackground,             bg060010V5) \
    ALIAS   (windowBackground,           bg000000V2) \
    ALIAS   (shadow,                     bg000000V2) \
    ALIAS   (menuHighlight,              greyMid) \
    ALIAS   (graphGrid,                  colour535353) \
    ALIAS   (sliderCentreMark,           textOnThemeA40V2) \
    ALIAS   (sliderFillNegative,         accentVioletA85V2) \
    ALIAS   (panelFillTop,               panelTintA34) \
    ALIAS   (panelFillBottom,            panel3f1e4fA48) \
    ALIAS   (panelOutlineStart,          accentSecondaryMutedA52) \
    ALIAS   (panelOutlineHighlight,      colourDcdcdcA60) \
    ALIAS   (panelOutlineShade,          colour747474A70) \
    ALIAS   (panelOutlineEnd,            secondary6b1ae5A96) \
    ALIAS   (drawerBorderStart,          accentSecondaryMutedA52) \
    ALIAS   (drawerBorderLight,          colourDcdcdcA60) \
    ALIAS   (drawerBorderShade,          colour747474A70) \
    ALIAS   (drawerBorderEnd,            secondary6b1ae5A96)
// clang-format on
