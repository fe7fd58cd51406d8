// Which keys are down, by Windows virtual-key code: what the author card's
// watcher asks, with no widget in sight.
#pragma once

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_NUMPAD0 = 0x60;

class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool IsDown(int vk) const = 0;
};
