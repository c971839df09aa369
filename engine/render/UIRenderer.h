#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Result.h"
#include "engine/core/Vector.h"
#include "engine/render/FrameBuffer.h"

namespace engine {

// Draws the UI on screen into a frame buffer, at the end of every frame while it exists.
//
// The frame has the screen's size (Screen::width × Screen::height), and while the renderer
// exists the canvases cover that screen (Canvas::SetScreenSource), so what is laid out is
// what is drawn, at the scale the canvas scalers set. Root canvases and nested canvases that
// sort on their own are layers, drawn bottom first (Canvas::Layers); inside a layer the tree
// draws in order, an object's graphics before its children, later siblings on top. Inactive
// objects, disabled graphics and transparent colours draw nothing; canvas groups' alpha
// multiplies what is under them. A Toggle's check mark (graphic) shows, with what lies under
// it, only while it is on, its offGraphic only while it is off. Nothing under a RectMask2D
// shows outside its rectangle (a layer of its own starts unclipped); the masked object's own
// graphics are not clipped by it.
//
// The renderer is also the screen as ScreenCapture sees it, so a screenshot share copies
// the last drawn frame. It needs no window: SaveScreenshot works headless as well.
//
// A frame costs what changed: only the part of the frame where what is drawn differs from the
// last painted frame is painted again, label layouts are kept while they show, and the rows of a
// scroll view (the children of its content) that lie wholly outside its viewport are neither laid
// out nor painted.
//
//     engine::UIRenderer renderer;        // draws from now on, at each frame's end
//     engine::Engine::Tick(1.0 / 60);
//     renderer.SaveScreenshot("shot.png");
class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws the UI as it stands now (the frame hook calls this). A UI that would draw just as
    // the last frame did is not painted again: the frame stays as it is.
    void Render();
    // How many times the frame has been painted; a window need show it again only when this
    // changes.
    uint64_t paintedFrames() const;
    // What the last paint drew again (screen pixels, origin at the bottom-left): the parts where
    // something changed, came or went, or the whole frame; and how many graphics it drew there.
    const std::vector<Rect>& lastDamage() const;
    size_t lastPaintedGraphics() const;
    // How many graphics the last frame laid out: those of active objects, but not the rows of a
    // scroll view that lie outside its viewport.
    size_t laidOutGraphics() const;
    // Everything painted since the last call, for a window to show only that part anew.
    std::vector<Rect> TakeDamage();
    // The last drawn frame; empty before the first.
    const FrameBuffer& frame() const;
    // The last drawn frame (one drawn now, if there is none yet) as a PNG file, or why it
    // cannot be written.
    Result<void> SaveScreenshot(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Engine::HookId m_hook = 0;
};

}  // namespace engine
