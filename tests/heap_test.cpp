// Nothing is allocated once the window has loaded: every tick of every scene
// runs on what the load step set up. Global operator new is replaced here to
// count the allocations made while counting is on.
#include <array>
#include <cstdlib>
#include <new>

#include "Fresh.h"

namespace {

bool counting = false;
long allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (counting) {
        ++allocations;
    }
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using namespace MainForm;

using Heap = FreshRun;

TEST_F(Heap, NoTickOfAnySceneAllocates) {
    Load(7);
    int repaints = 0;
    RepaintHandler = [&] { ++repaints; };
    std::array<bool, 4> visited{};  // filled without allocating
    counting = true;
    // Space held throughout: jumps, bubbles collected and missed, and a new game
    // whenever the title comes back; the up arrow now and then keeps the flight going.
    KeyDown(VK_SPACE, 0);
    for (int t = 0; t < 4000; ++t) {
        if (t % 7 == 0) {
            KeyDown(VK_UP, 0);
        } else if (t % 7 == 3) {
            KeyUp(VK_UP, 0);
        }
        Tick();
        visited.at(Common::Scene) = true;
    }
    counting = false;
    RepaintHandler = nullptr;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(visited, (std::array<bool, 4>{true, true, true, true}))
        << "the run went through every scene";
    EXPECT_GT(repaints, 0);
}

}  // namespace
