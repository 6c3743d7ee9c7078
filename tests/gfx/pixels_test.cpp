// Draws through the natives into a real window and reads the frame back.
#include "gfx/camera.h"
#include "gfx/color.h"
#include "gfx/draw.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/window.h"
#include "lib/modules.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <raylib.h>
#include <rlgl.h>
#include <string>
#include <vector>

namespace {
constexpr int screenW = 200, screenH = 150;

Value arg(double d) {
    return Value::number(d);
}
Value arg(int i) {
    return Value::number(i);
}
Value arg(const char* s) {
    return Value::string(s);
}
Value arg(Value v) {
    return v;
}

template <class... T> Value call(Value (*native)(Args), T... values) {
    std::vector<Value> args{arg(values)...};
    return native(Args(args));
}

Value vec(double x, double y) {
    return Value::vector2(x, y);
}

Value table(std::initializer_list<std::pair<const char*, double>> entries) {
    Value t = Value::newTable();
    for (auto& [k, v] : entries)
        t.env()->set(k, Value::number(v));
    return t;
}

Value options(std::initializer_list<std::pair<const char*, Value>> entries) {
    Value t = Value::newTable();
    for (auto& [k, v] : entries)
        t.env()->set(k, v);
    return t;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The finished frame, read back just before it is presented.
class Frame {
  public:
    Frame() {
        rlDrawRenderBatchActive();
        image_ = LoadImageFromScreen();
    }
    ~Frame() {
        UnloadImage(image_);
        call(raylib_display);
    }
    Rgb at(int x, int y) const {
        Color c = GetImageColor(image_, x, y);
        return {c.r, c.g, c.b};
    }
    int count(Rgb want) const {
        int n = 0;
        for (int y = 0; y < image_.height; ++y)
            for (int x = 0; x < image_.width; ++x)
                n += at(x, y) == want;
        return n;
    }

  private:
    Image image_;
};

constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, red{230, 41, 55}, blue{0, 121, 241},
    grey{128, 128, 128};

class Pixels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initGraphics();
        call(raylib_init, screenW + 0.9, screenH + 0.9, "pixels");
    }
    void SetUp() override { call(raylib_clear, "black"); }
};

TEST_F(Pixels, WindowTakesTruncatedSize) {
    EXPECT_EQ(GetScreenWidth(), screenW);
    EXPECT_EQ(GetScreenHeight(), screenH);
    Frame f;
}

TEST_F(Pixels, ClearColorForms) {
    struct Case {
        Value color;
        Rgb want;
    };
    const Case cases[] = {
        {Value::string("RED"), red},
        {Value::string("Gray"), {130, 130, 130}},
        {Value::string("lightgray"), {200, 200, 200}},
        {Value::string("brown"), {127, 106, 79}},
        {Value::string("no such color"), grey},
        {Value::string("#ff0000"), grey},
        {Value::string(" red"), grey},
        {Value::number(5), white},
        {vec(1, 2), white},
        {table({{"r", 255}}), {255, 128, 128}},
        {table({{"r", 256.7}, {"g", 300}, {"b", -1}}), {0, 44, 255}},
        {table({{"r", 1e300}, {"g", NAN}, {"b", 2.9}}), {0, 0, 2}},
        {call(colorFromHEX, "#FF8000"), {255, 128, 0}},
        {call(colorNew, 300, -5, 7), {44, 251, 7}},
    };
    for (const Case& c : cases) {
        call(raylib_clear, c.color);
        Frame f;
        EXPECT_EQ(f.at(0, 0), c.want) << valueToString(c.color);
    }
    // With no colour, raylib_clear gives white, while window_clear below gives black.
    call(raylib_clear);
    {
        Frame f;
        EXPECT_EQ(f.at(5, 5), white) << "raylib_clear() is white";
    }
    call(window_clear);
    Frame f;
    EXPECT_EQ(f.at(5, 5), black) << "window_clear() is black";
}

TEST_F(Pixels, RectanglesAreFilledWithWhiteByDefault) {
    // A 50x20 rectangle drawn without a colour accounts for exactly 1000 white pixels; fillRect
    // truncates 100.9 and 40.9, so its square covers 100 to 109 on each axis.
    call(raylib_drawRect, 10, 10, 50, 20);
    call(fillRect, 100.9, 40.9, 10, 10, table({{"r", 0}, {"g", 0}, {"b", 255}}));
    Frame f;
    EXPECT_EQ(f.count(white), 50 * 20);
    EXPECT_EQ(f.at(10, 10), white);
    EXPECT_EQ(f.at(59, 29), white);
    EXPECT_EQ(f.at(35, 20), white) << "filled, not an outline";
    EXPECT_EQ(f.at(60, 10), black);
    EXPECT_EQ(f.at(10, 30), black);
    EXPECT_EQ(f.at(100, 40), (Rgb{0, 0, 255}));
    EXPECT_EQ(f.at(109, 49), (Rgb{0, 0, 255}));
    EXPECT_EQ(f.at(110, 50), black);
}

TEST_F(Pixels, TransparentColorLeavesBackground) {
    // Alpha 0 draws nothing, and 256 wraps to 0 as well, leaving both squares black.
    call(raylib_drawRect, 0, 0, 20, 20, table({{"r", 255}, {"g", 255}, {"b", 255}, {"a", 0}}));
    call(raylib_drawRect, 20, 0, 20, 20, table({{"r", 255}, {"g", 255}, {"b", 255}, {"a", 256}}));
    Frame f;
    EXPECT_EQ(f.at(10, 10), black);
    EXPECT_EQ(f.at(30, 10), black) << "alpha 256 wraps to 0";
}

TEST_F(Pixels, CircleRadiusIsTruncated) {
    call(raylib_drawCircle, 50, 50, 10.9, "red");
    call(fillCircle, 150, 50, 10);
    Frame f;
    EXPECT_EQ(f.at(50, 50), red);
    EXPECT_EQ(f.at(50 + 9, 50), red);
    EXPECT_EQ(f.at(50 + 10, 50), black) << "radius 10.9 draws as 10";
    EXPECT_EQ(f.at(50, 50 + 11), black);
    EXPECT_EQ(f.at(150 - 9, 50), white);
    EXPECT_EQ(f.at(150 + 6, 50 + 6), white) << "filled";
}

TEST_F(Pixels, LineAndText) {
    call(raylib_drawLine, 0, 100, 199, 100, "blue");
    call(raylib_drawText, "Hello", 10, 10, 20, "yellow");
    Frame f;
    // The one-pixel line may land on row 99 or row 100, so either counts.
    EXPECT_TRUE(f.at(100, 100) == blue || f.at(100, 99) == blue);
    EXPECT_EQ(f.at(100, 95), black);
    // The text covers pixels from its corner to about its measured width.
    int width = static_cast<int>(call(textWidth, "Hello", 20).num());
    int right = -1, bottom = -1, top = screenH;
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x)
            if (f.at(x, y) == Rgb{253, 249, 0}) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                top = std::min(top, y);
            }
    EXPECT_GT(width, 40);
    // The rightmost text pixel must fall within four pixels of the measured width.
    EXPECT_GE(right, 10 + width - 4);
    EXPECT_LE(right, 10 + width);
    EXPECT_GE(top, 10);
    EXPECT_LE(bottom, 10 + 20);
}

TEST_F(Pixels, TriangleAndPolygon) {
    call(drawTriangle, vec(50, 20), vec(20, 80), vec(80, 80), "blue");
    // A square on its corner; the radius is narrowed, not truncated.
    call(drawPoly, vec(150, 50.5), 4, 31.8, "red");
    Frame f;
    EXPECT_EQ(f.at(50, 60), blue);
    EXPECT_EQ(f.at(25, 25), black);
    EXPECT_EQ(f.at(150, 50), red);
    EXPECT_EQ(f.at(150 - 32, 50), red) << "31.8 reaches 31.5 along the axis";
    EXPECT_EQ(f.at(150 + 20, 50 + 20), black) << "corners are cut";
}

TEST_F(Pixels, ArcIsABandTwoUnitsThick) {
    call(drawArc, vec(100, 75), 50, 0, 90, "blue");
    Frame f;
    // Samples the point at a radius and angle around the arc's centre (100, 75); screen y grows
    // downward, so 45 degrees lies below and to the right.
    auto onCircle = [&](double radius, double degrees) {
        double a = degrees * PI / 180;
        return f.at(static_cast<int>(100 + radius * std::cos(a)),
                    static_cast<int>(75 + radius * std::sin(a)));
    };
    // Radius 49 lies inside the band drawn for radius 50, while 45 and 52 lie outside it.
    EXPECT_EQ(onCircle(49, 45), blue);
    EXPECT_EQ(onCircle(49, 10), blue);
    EXPECT_EQ(onCircle(45, 45), black) << "inside the band";
    EXPECT_EQ(onCircle(52, 45), black) << "outside the band";
    EXPECT_EQ(onCircle(49, 135), black) << "past the end angle";
    EXPECT_EQ(onCircle(49, -45), black) << "before the start angle";
}

// A 4x2 sheet of two 2x2 cells, written as a PNG for the test: the left cell
// has a different colour in each corner, the right one is all magenta.
class Sheet {
  public:
    Sheet() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("krin-pixels-" + std::to_string(GetRandomValue(0, 1 << 30)));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "sheet.png").string();
        Image image = GenImageColor(4, 2, {255, 0, 255, 255});
        ImageDrawPixel(&image, 0, 0, {255, 0, 0, 255});
        ImageDrawPixel(&image, 1, 0, {0, 255, 0, 255});
        ImageDrawPixel(&image, 0, 1, {0, 0, 255, 255});
        ImageDrawPixel(&image, 1, 1, {255, 255, 0, 255});
        ExportImage(image, path_.c_str());
        UnloadImage(image);
    }
    ~Sheet() { std::filesystem::remove_all(folder_); }
    Value load() const { return call(::load, path_.c_str()); }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

constexpr Rgb pureRed{255, 0, 0}, pureGreen{0, 255, 0}, pureBlue{0, 0, 255},
    pureYellow{255, 255, 0}, magenta{255, 0, 255};

TEST_F(Pixels, DrawImageOptions) {
    Sheet sheet;
    Value image = sheet.load();
    Value cell = vec(2, 2);
    struct Case {
        const char* what;
        Value options;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    // Each draw is the left cell at scale 10, a 20x20 square at (50, 40),
    // sampled at the centre of each of its quarters.
    const Case cases[] = {
        {"plain", options({{"frameSize", cell}}), pureRed, pureGreen, pureBlue, pureYellow},
        {"flipX", options({{"frameSize", cell}, {"flipX", Value::boolean(true)}}), pureGreen,
         pureRed, pureYellow, pureBlue},
        {"flipX by a number", options({{"frameSize", cell}, {"flipX", Value::number(1)}}),
         pureGreen, pureRed, pureYellow, pureBlue},
        {"flipX false", options({{"frameSize", cell}, {"flipX", Value::boolean(false)}}), pureRed,
         pureGreen, pureBlue, pureYellow},
        {"flipY", options({{"frameSize", cell}, {"flipY", Value::boolean(true)}}), pureBlue,
         pureYellow, pureRed, pureGreen},
        {"rotation 90 around the centre",
         options({{"frameSize", cell}, {"rotation", Value::number(90)}, {"origin", vec(1, 1)}}),
         pureBlue, pureRed, pureYellow, pureGreen},
        {"tint", options({{"frameSize", cell}, {"tint", table({{"r", 0}, {"g", 255}, {"b", 0}})}}),
         black, pureGreen, black, pureGreen},
        {"tint by name", options({{"frameSize", cell}, {"tint", Value::string("white")}}), pureRed,
         pureGreen, pureBlue, pureYellow},
        {"second frame", options({{"frame", vec(2, 0)}, {"frameSize", cell}}), magenta, magenta,
         magenta, magenta},
    };
    for (const Case& c : cases) {
        Value opts = c.options;
        // Each case draws at scale 10, so a 2x2 cell becomes a 20x20 square. The position
        // truncates to (50, 40), and the samples at x 55 or 65 and y 45 or 55 hit the centre of
        // each quarter.
        opts.env()->set("scale", Value::number(10));
        call(raylib_clear, "black");
        call(drawImage, image, 50.9, 40.9, opts);
        Frame f;
        EXPECT_EQ(f.at(55, 45), c.topLeft) << c.what;
        EXPECT_EQ(f.at(65, 45), c.topRight) << c.what;
        EXPECT_EQ(f.at(55, 55), c.bottomLeft) << c.what;
        EXPECT_EQ(f.at(65, 55), c.bottomRight) << c.what;
        int blackQuarters = 0;
        for (Rgb q : {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight})
            blackQuarters += q == black;
        // The frame has 30000 pixels. The square takes 400 of them, and each quarter that draws
        // black, such as red or blue under a green tint, gives back 100.
        EXPECT_EQ(f.count(black), screenW * screenH - 400 + 100 * blackQuarters)
            << c.what << ": covers exactly the 20x20 square from (50, 40)";
    }
}

TEST_F(Pixels, DrawImageWholeAndUnscaled) {
    Sheet sheet;
    // Without a frame the whole 4x2 sheet is drawn: 8 pixels from (7, 3). At scale 2 it covers
    // 8x4, or 32 pixels, from (7, 20).
    call(drawImage, sheet.load(), 7, 3);
    call(drawImage, sheet.load(), 7, 20, options({{"scale", Value::number(2)}}));
    Frame f;
    EXPECT_EQ(f.at(7, 3), pureRed);
    EXPECT_EQ(f.at(8, 4), pureYellow);
    EXPECT_EQ(f.at(10, 4), magenta) << "the whole sheet without a frame";
    EXPECT_EQ(f.at(11, 3), black);
    EXPECT_EQ(f.at(7, 5), black);
    // (8, 21) is in the first 2x2 block, which runs from x 7 to 8 and y 20 to 21; (9, 21) is in
    // the second block.
    EXPECT_EQ(f.at(8, 21), pureRed) << "scale 2: each pixel is 2x2";
    EXPECT_EQ(f.at(9, 21), pureGreen);
    EXPECT_EQ(f.at(14, 23), magenta);
    EXPECT_EQ(f.at(15, 23), black);
    EXPECT_EQ(f.at(14, 24), black);
    EXPECT_EQ(f.count(black), screenW * screenH - 8 - 32);
}

TEST_F(Pixels, TexturesComeBackAfterTheWindowReopens) {
    Sheet sheet;
    Value image = sheet.load();
    call(drawImage, image, 0, 0);
    { Frame f; }
    call(raylib_close);
    call(raylib_init, screenW, screenH, "pixels");
    call(raylib_clear, "black");
    call(drawImage, image, 0, 0);
    Frame f;
    EXPECT_EQ(f.at(0, 0), pureRed) << "uploaded again for the new window";
    EXPECT_EQ(f.at(3, 1), magenta);
}

TEST_F(Pixels, CameraMovesDrawingUntilResetOrFrameEnd) {
    // Screen = offset + (world - target) * zoom: (110, 105) maps to 50 + 10*2 = 70 and 40 + 5*2 =
    // 50.
    Value camera =
        options({{"target", vec(100, 100)}, {"offset", vec(50, 40)}, {"zoom", Value::number(2)}});
    call(cameraSet, camera);
    Value world = vec(110, 105);
    Value screen = call(cameraToScreen, world);
    EXPECT_EQ(screen.x(), 70);
    EXPECT_EQ(screen.y(), 50);
    Value back = call(cameraToWorld, screen);
    EXPECT_EQ(back.x(), 110);
    EXPECT_EQ(back.y(), 105);
    call(fillRect, 110, 105, 5, 5, "red");
    call(cameraReset);
    call(fillRect, 110, 105, 5, 5, "blue");
    {
        Frame f;
        EXPECT_EQ(f.at(70, 50), red) << "the world point is where toScreen says";
        EXPECT_EQ(f.at(79, 59), red) << "zoom 2: 5 world pixels cover 10";
        EXPECT_EQ(f.at(80, 60), black);
        EXPECT_EQ(f.at(69, 49), black);
        EXPECT_EQ(f.at(110, 105), blue) << "after camera.reset the screen is the world";
        // Each of the 5x5 world pixels covers a 2x2 block, so 10x10 gives 100 red pixels.
        EXPECT_EQ(f.count(red), 100);
    }
    // The frame ended: the next one draws without the camera until it is set again.
    call(raylib_clear, "black");
    call(fillRect, 0, 0, 5, 5, "red");
    Frame f;
    EXPECT_EQ(f.at(0, 0), red);
    EXPECT_EQ(f.count(red), 25);
}

TEST_F(Pixels, CameraRotation) {
    // Rotated 90 degrees about the target: world +x points down the screen.
    call(cameraSet,
         options(
             {{"target", vec(0, 0)}, {"offset", vec(100, 75)}, {"rotation", Value::number(90)}}));
    // The square spans world x 20 to 24 and y -2 to 2. After the turn, world (22, 0) lands at the
    // offset plus (0, 22), which is (100, 97).
    call(fillRect, 20, -2, 4, 4, "red");
    Value screen = call(cameraToScreen, vec(22, 0));
    EXPECT_NEAR(screen.x(), 100, 1e-3);
    EXPECT_NEAR(screen.y(), 97, 1e-3);
    Value back = call(cameraToWorld, screen);
    EXPECT_NEAR(back.x(), 22, 1e-3);
    EXPECT_NEAR(back.y(), 0, 1e-3);
    Frame f;
    EXPECT_EQ(f.at(100, 97), red);
    EXPECT_EQ(f.at(122, 75), black);
}

TEST_F(Pixels, Outlines) {
    // x 10.9 truncates to 10. A 40x30 outline three pixels thick leaves a 34x24 hole, so 1200 -
    // 816 = 384 pixels are red.
    call(drawRectLines, 10.9, 10, 40, 30, 3, "red");
    call(drawCircleLines, 120, 40, 20, "blue");
    // Six pixels thick centred on y 100 covers rows 97 through 102.
    call(drawLineThick, 10, 100, 190, 100, 6, table({{"r", 0}, {"g", 255}, {"b", 0}}));
    // Turned about its centre (150, 130), the 30x10 rectangle spans y 115 to 145 and x 145 to 154.
    call(drawRectRotated, 150, 130, 30, 10, 90, "white");
    Frame f;
    EXPECT_EQ(f.at(10, 10), red);
    EXPECT_EQ(f.at(12, 25), red) << "three pixels thick";
    EXPECT_EQ(f.at(13, 25), black) << "hollow inside";
    EXPECT_EQ(f.at(49, 39), red);
    EXPECT_EQ(f.at(50, 39), black);
    EXPECT_EQ(f.count(red), 40 * 30 - 34 * 24);
    EXPECT_EQ(f.at(120, 40), black) << "a circle outline is hollow";
    EXPECT_TRUE(f.at(140, 40) == blue || f.at(139, 40) == blue);
    EXPECT_EQ(f.at(100, 97), (Rgb{0, 255, 0}));
    EXPECT_EQ(f.at(100, 102), (Rgb{0, 255, 0})) << "six pixels thick around y 100";
    EXPECT_EQ(f.at(100, 94), black);
    EXPECT_EQ(f.at(100, 104), black);
    // 30x10 turned upright about its centre: 10 wide, 30 tall.
    EXPECT_EQ(f.at(150, 116), white);
    EXPECT_EQ(f.at(150, 143), white);
    EXPECT_EQ(f.at(158, 130), black);
    EXPECT_EQ(f.at(144, 130), black);
}

TEST_F(Pixels, FontsDrawAndMeasure) {
    const char* path = std::getenv("KRIN_TEST_FONT");
    // CMake copies DejaVu Sans (fonts-dejavu-core) into the build tree for this.
    ASSERT_NE(path, nullptr) << "KRIN_TEST_FONT not set";
    // The font is loaded at size 32, and each measurement passes its own size.
    Value font = call(fontLoad, path, 32);
    Value short_ = call(fontMeasure, font, "Hi", 32);
    Value long_ = call(fontMeasure, font, "Hi there", 32);
    Value doubled = call(fontMeasure, font, "Hi", 64);
    EXPECT_GT(short_.x(), 10);
    EXPECT_GT(long_.x(), short_.x() + 40) << "measured width grows with the text";
    EXPECT_EQ(short_.y(), 32);
    // Measuring at size 64 should double the width to within a pixel.
    EXPECT_NEAR(doubled.x(), 2 * short_.x(), 1) << "drawn at twice the size";
    call(fontDraw, font, "Hi there", 10, 20, 32, "white");
    Frame f;
    int left = screenW, right = -1, top = screenH, bottom = -1;
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x)
            if (f.at(x, y).r > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 15);
    EXPECT_LE(right, 10 + long_.x());
    EXPECT_GE(right, 10 + long_.x() - 8);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 20 + 32);
}

TEST_F(Pixels, ExtremeNumbersNeitherCrashNorStall) {
    Sheet sheet;
    Value image = sheet.load();
    std::optional<Value> font;
    // Without the font variable, this test skips the font calls and keeps going.
    if (const char* path = std::getenv("KRIN_TEST_FONT")) font = call(fontLoad, path, 20);
    auto start = std::chrono::steady_clock::now();
    // Besides NaN and the infinities, the list holds values beyond and at the limit of a 32-bit
    // int.
    const double extremes[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 3e9, 2147483647};
    for (double e : extremes) {
        call(raylib_drawRect, e, e, e, e, "red");
        call(raylib_drawCircle, e, 10, e, "red");
        call(raylib_drawLine, e, 0, e, e);
        call(raylib_drawText, "x", e, e, e);
        call(drawTriangle, vec(e, 0), vec(0, e), vec(e, e), "red");
        call(drawPoly, vec(10, 10), e, e, "red");
        // A huge side count with a small radius must still draw promptly.
        call(drawPoly, vec(10, 10), 2000000000, 5, "red");
        call(drawArc, vec(e, e), e, 0, e, "red");
        call(drawArc, vec(100, 75), 5, -e, e, "red");
        call(textWidth, "abc", e);
        call(drawRectLines, e, e, e, e, e, "red");
        call(drawCircleLines, e, e, e, "red");
        call(drawLineThick, e, 0, e, e, e, "red");
        call(drawRectRotated, e, e, e, e, e, "red");
        call(drawTriangleLines, vec(e, 0), vec(0, e), vec(e, e), "red");
        call(drawImage, image, e, e,
             options({{"scale", Value::number(e)},
                      {"rotation", Value::number(e)},
                      {"frame", vec(e, e)},
                      {"frameSize", vec(e, e)},
                      {"origin", vec(e, e)}}));
        call(cameraSet,
             options(
                 {{"target", vec(e, e)}, {"offset", vec(e, e)}, {"rotation", Value::number(e)}}));
        call(cameraToWorld, vec(e, e));
        call(cameraReset);
        if (font) {
            call(fontDraw, *font, "abc", e, e, e, "red");
            call(fontMeasure, *font, "abc", e);
        }
    }
    Frame f;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The whole loop must finish within five seconds, so no draw may do work in proportion to
    // these huge values.
    EXPECT_LT(seconds, 5.0);
}
} // namespace
