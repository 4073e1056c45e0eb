#pragma once

/** White icons on a 24 x 24 view box, shared by the drawers, the preset browser and its cards. */
namespace IconSvgs
{
/** A cross (close). */
inline constexpr const char* cross =
    R"(<svg xmlns="http://www.w3.org/2000/svg" height="24" width="24" viewBox="0 0 24 24">)"
    R"(<rect width="24" height="24" fill="none"/><path fill="#ffffff" d="M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 )"
    R"(10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z"/></svg>)";

/** The drawers' close cross, a little larger. */
inline constexpr const char* drawerCross =
    R"(<svg xmlns="http://www.w3.org/2000/svg" height="24" width="24" viewBox="0 0 24 24">)"
    R"(<path d="M0 0h24v24H0z" fill="none"/><path fill="#ffffff" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 )"
    R"(10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";

/** A cog wheel with a hole of radius 3.6 at the centre. */
inline constexpr const char* gear =
    R"(<svg xmlns="http://www.w3.org/2000/svg" height="24" width="24" viewBox="0 0 24 24">)"
    R"(<rect width="24" height="24" fill="none"/><path fill="#ffffff" fill-rule="evenodd" d="M10.3 1.5h3.4l.6 2.9 )"
    R"(1.6.7 2.5-1.6 2.4 2.4-1.6 2.5.7 1.6 2.9.6v3.4l-2.9.6-.7 1.6 1.6 2.5-2.4 2.4-2.5-1.6-1.6.7-.6 2.9h-3.4l-.6-2.9 )"
    R"(-1.6-.7-2.5 1.6-2.4-2.4 1.6-2.5-.7-1.6-2.9-.6v-3.4l2.9-.6.7-1.6-1.6-2.5 2.4-2.4 2.5 1.6 1.6-.7z )"
    R"(M12 8.4a3.6 3.6 0 1 0 0 7.2 3.6 3.6 0 1 0 0-7.2z"/></svg>)";
} // namespace IconSvgs
