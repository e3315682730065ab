/*
 * Paints the faceplate artwork that sits behind the editor's controls into an ARGB image.
 * paintSkin scales a 700 x 400 layout by an integer factor, then layers background, header, body
 * panel, guide line, knob wells with scales and captions, and the band diagram, each over the ones
 * before. The controls table fixes every knob's and caption's place and must match the editor's
 * own bounds, so the art lines up under the live knobs. addGrain then changes the finished pixels
 * directly, so its noise is per output pixel at any scale.
 */
#include "SkinArt.h"

#include "processor/TWCorvaleAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
// Window size the artwork is laid out in; the editor draws it stretched to this.
constexpr int faceWidth = 700;
constexpr int faceHeight = 400;

// The framework's default rotary range, which the editor's knobs keep.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

// One control's place on the face; detail is the line printed under the knob, nullptr for none.
struct Control
{
    juce::Rectangle<float> knob;
    juce::Rectangle<float> caption;
    const char* name;
    const char* detail;
};

// Knob and value-label bounds of the editor; captions sit where the labels appear.
const Control controls[] = {
    {{52, 254, 62, 62}, {20, 230, 125, 20}, "Low Clean", "60 Hz"},
    {{173, 196, 62, 62}, {142, 172, 125, 20}, "Mid Clean", "250 Hz"},
    {{294, 138, 62, 62}, {263, 114, 125, 20}, "High Clean", "500 Hz"},
    {{592, 30, 45, 45}, {570, 6, 91, 20}, "Mix", nullptr},
};

const juce::Colour ink(0xFFE9E5DC);        // main text
const juce::Colour mutedInk(0xFF8C9199);   // secondary text and scale
const juce::Colour captionInk(0xFFC9C5BC); // control captions
const juce::Colour amber(0xFFDCA200);      // the Clean knobs' colour, used sparingly

juce::Font font(const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
{
    return juce::Font(typeface).withHeight(height).withExtraKerningFactor(kerning);
}

// Angle 0 points straight up and angles grow clockwise, since screen y grows downward: angle π/2
// gives the point radius units to the right of centre.
juce::Point<float> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

void paintBackground(juce::Graphics& g)
{
    const juce::Rectangle<float> face(0, 0, faceWidth, faceHeight);
    // A vertical gradient from the lighter top to the darker bottom across the whole face.
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xFF2A2D32), 0, 0, juce::Colour(0xFF16181B), 0, faceHeight, false));
    g.fillRect(face);

    // A soft light from the upper left, so the face is not a flat fill.
    juce::ColourGradient glow(juce::Colours::white.withAlpha(0.045f), 150, 120,
                              juce::Colours::transparentWhite, 520, 400, true);
    // A radial gradient, white at 4.5% alpha around (150, 120), fading to transparent at the
    // distance of (520, 400).
    g.setGradientFill(glow);
    g.fillRect(face);
}

// Fine grain over the finished face, fixed seed so every run draws the same skin.
void addGrain(juce::Image& image)
{
    juce::Random random(0x436f7276);
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour(x, y);
            // Brightness moves by at most ±0.009, and jlimit keeps it within 0 to 1.
            const auto delta = (random.nextFloat() - 0.5f) * 0.018f;
            pixels.setPixelColour(
                x, y, colour.withBrightness(juce::jlimit(0.0f, 1.0f, colour.getBrightness() + delta)));
        }
}

void paintHeader(juce::Graphics& g, const SkinFonts& fonts)
{
    // A header band 92 units tall; the dark line at y 92 and the faint light one at y 93 groove
    // its lower edge.
    const juce::Rectangle<float> header(0, 0, faceWidth, 92);
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xFF303339), 0, 0, juce::Colour(0xFF26292D), 0, 92, false));
    g.fillRect(header);
    g.setColour(juce::Colour(0xFF0E0F11));
    g.fillRect(0.0f, 92.0f, float(faceWidth), 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    g.fillRect(0.0f, 93.0f, float(faceWidth), 1.0f);

    // Logo mark: three rising bars, one per band.
    for (int i = 0; i < 3; ++i)
    {
        // Bar heights 10, 17 and 24, all ending at y 58 since each top is 58 - h; each bar is
        // brighter than the one before.
        const auto h = 10.0f + 7.0f * float(i);
        g.setColour(amber.withAlpha(0.55f + 0.2f * float(i)));
        g.fillRoundedRectangle(30.0f + 8.0f * float(i), 58.0f - h, 5.0f, h, 1.5f);
    }

    g.setColour(ink);
    g.setFont(font(fonts.bold, 30.0f, 0.02f));
    g.drawText("Corvale", juce::Rectangle<float>(60, 24, 200, 36), juce::Justification::centredLeft, false);

    g.setColour(mutedInk);
    g.setFont(font(fonts.regular, 10.5f, 0.22f));
    g.drawText("TARNWELL  /  LOW-END CLEANER", juce::Rectangle<float>(31, 62, 260, 14),
               juce::Justification::centredLeft, false);

    // The mix section at the right end of the header.
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    // A dark and a light one-unit line side by side make an engraved divider at x 540, left of the
    // Mix knob at x 592.
    g.fillRect(540.0f, 14.0f, 1.0f, 64.0f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRect(541.0f, 14.0f, 1.0f, 64.0f);
}

void paintBody(juce::Graphics& g)
{
    // Inset 12 units at the left, right and bottom, and starting 10 below the header's groove: y
    // 102 to 388.
    const juce::Rectangle<float> body(12, 102, faceWidth - 24, faceHeight - 114);
    g.setColour(juce::Colours::black.withAlpha(0.18f));
    g.fillRoundedRectangle(body, 10.0f);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.drawRoundedRectangle(body, 10.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    // A faint outline one unit lower reads as a lit lower rim.
    g.drawRoundedRectangle(body.translated(0.0f, 1.0f), 10.0f, 0.8f);
}

void paintWell(juce::Graphics& g, juce::Rectangle<float> knob)
{
    const auto centre = knob.getCentre();
    // r is 31 for the Clean knobs and 22.5 for Mix.
    const auto r = knob.getWidth() * 0.5f;

    // A recessed well slightly larger than the knob.
    const auto well = knob.expanded(r * 0.12f);
    // The well is the knob grown by 12% of its radius, 3.72 units for r 31; this light ring,
    // offset slightly down, lines its lower edge.
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.fillEllipse(well.expanded(1.0f).translated(0.0f, 0.8f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF0C0D0F), centre.x, well.getY(),
                                           juce::Colour(0xFF1E2024), centre.x, well.getBottom(), false));
    g.fillEllipse(well);

    // Knob shadow, cast downwards.
    juce::ColourGradient shadow(juce::Colours::black.withAlpha(0.55f), centre.x, centre.y + r * 0.2f,
                                juce::Colours::transparentBlack, centre.x, centre.y + r * 1.15f, true);
    g.setGradientFill(shadow);
    // The shadow ellipse is shifted down a tenth of the radius, so it shows mostly below the knob.
    g.fillEllipse(knob.expanded(r * 0.1f).translated(0.0f, r * 0.1f));
}

void paintScale(juce::Graphics& g, juce::Rectangle<float> knob)
{
    const auto centre = knob.getCentre();
    const auto r = knob.getWidth() * 0.5f;
    // Dots sit 3.2 units outside the well's edge: for r 31 that is 31 + 3.72 + 3.2 = 37.92 from
    // the centre.
    const auto dotRadius = r + r * 0.12f + 3.2f;
    constexpr int steps = 10;

    for (int i = 0; i <= steps; ++i)
    {
        const auto angle = startAngle + (endAngle - startAngle) * float(i) / float(steps);
        // Eleven dots, i from 0 to 10; the first, the middle (i 5) and the last are larger and
        // lighter.
        const bool major = i == 0 || i == steps / 2 || i == steps;
        const auto size = major ? 2.4f : 1.5f;
        g.setColour(major ? ink.withAlpha(0.85f) : mutedInk.withAlpha(0.8f));
        g.fillEllipse(juce::Rectangle<float>(size, size).withCentre(onCircle(centre, dotRadius, angle)));
    }
}

void paintGuide(juce::Graphics& g)
{
    // A hairline through the Clean knobs: the bands rise from left to right.
    const auto first = controls[0].knob.getCentre();
    const auto last = controls[2].knob.getCentre();
    // A unit vector from Low Clean's centre (83, 285) towards High Clean's (325, 169), so the
    // extensions below are in units.
    const auto direction = (last - first) / first.getDistanceFrom(last);
    const juce::Graphics::ScopedSaveState clipped(g);
    // The clip is the body panel shrunk two units on every side, so the line stops inside the
    // panel's outline.
    g.reduceClipRegion(juce::Rectangle<int>(14, 104, faceWidth - 28, faceHeight - 118));
    juce::Path guide;
    guide.startNewSubPath(first - direction * 70.0f);
    guide.lineTo(last + direction * 100.0f);
    // The line fades from transparent at its lower-left end to 35% amber at its upper right.
    g.setGradientFill(juce::ColourGradient(amber.withAlpha(0.0f), first - direction * 70.0f,
                                           amber.withAlpha(0.35f), last + direction * 100.0f, false));
    g.strokePath(guide, juce::PathStrokeType(1.0f));
}

void paintControls(juce::Graphics& g, const SkinFonts& fonts)
{
    // Each control draws its well, then its scale, so the dots lie over the well's rim, then its
    // text over both.
    for (const auto& control : controls)
    {
        paintWell(g, control.knob);
        paintScale(g, control.knob);

        // The caption sits where the value label appears; the label's
        // translucent black then covers it, so it is kept a little dim.
        g.setColour(captionInk);
        g.setFont(font(fonts.bold, 12.5f, 0.06f));
        g.drawText(control.name, control.caption, juce::Justification::centred, false);

        if (control.detail != nullptr)
        {
            g.setColour(mutedInk);
            g.setFont(font(fonts.regular, 10.5f, 0.08f));
            // The frequency line sits 10 units below the knob, as wide as the caption.
            const auto below = control.knob.getBottom() + 10.0f;
            g.drawText(control.detail,
                       juce::Rectangle<float>(control.caption.getX(), below, control.caption.getWidth(), 12),
                       juce::Justification::centred, false);
        }
    }

    // Ends of the mix scale.
    const auto& mix = controls[3].knob;
    g.setColour(mutedInk);
    g.setFont(font(fonts.regular, 8.5f, 0.15f));
    // DRY and WET flank the mix knob's lower corners, 6 units out on each side.
    g.drawText("DRY", juce::Rectangle<float>(mix.getX() - 34, mix.getBottom() - 6, 28, 10),
               juce::Justification::centredRight, false);
    g.drawText("WET", juce::Rectangle<float>(mix.getRight() + 6, mix.getBottom() - 6, 28, 10),
               juce::Justification::centredLeft, false);
}

// A printed diagram of the three cuts at full depth, as a faceplate legend:
// where each band sits and how wide it is. It shows no live state.
void paintBandDiagram(juce::Graphics& g, const SkinFonts& fonts)
{
    const juce::Rectangle<float> plot(452, 196, 216, 112);
    constexpr float lowest = 20.0f, highest = 2000.0f, floorDb = -21.0f, topDb = 3.0f;
    // A log frequency axis: 20 to 2000 Hz is two decades over 216 units, so 108 units per decade
    // and 200 Hz at x 560.
    const auto xFor = [&](float hz)
    { return plot.getX() + plot.getWidth() * std::log(hz / lowest) / std::log(highest / lowest); };
    // A linear axis of 24 dB over 112 units: 0 dB falls at y 210 and -21 dB at the bottom, y 308.
    const auto yFor = [&](float db)
    { return plot.getY() + plot.getHeight() * (topDb - db) / (topDb - floorDb); };

    g.setColour(mutedInk.withAlpha(0.18f));
    for (const float hz : {50.0f, 100.0f, 200.0f, 500.0f, 1000.0f})
        g.fillRect(xFor(hz), plot.getY(), 0.6f, plot.getHeight());
    for (const float db : {-6.0f, -12.0f, -18.0f})
        g.fillRect(plot.getX(), yFor(db), plot.getWidth(), 0.6f);
    g.setColour(mutedInk.withAlpha(0.4f));
    g.fillRect(plot.getX(), yFor(0.0f), plot.getWidth(), 0.8f);

    g.setFont(font(fonts.regular, 9.0f, 0.08f));
    g.setColour(mutedInk.withAlpha(0.8f));
    const std::pair<float, const char*> axis[] = {
        {50.0f, "50"}, {100.0f, "100"}, {200.0f, "200"}, {500.0f, "500"}, {1000.0f, "1k"}};
    for (const auto& [hz, text] : axis)
        g.drawText(text, juce::Rectangle<float>(xFor(hz) - 15, plot.getBottom() + 3, 30, 10),
                   juce::Justification::centred, false);
    const std::pair<float, const char*> levels[] = {
        {0.0f, "0"}, {-6.0f, "-6"}, {-12.0f, "-12"}, {-18.0f, "-18"}};
    for (const auto& [db, text] : levels)
        g.drawText(text, juce::Rectangle<float>(plot.getX() - 28, yFor(db) - 5, 23, 10),
                   juce::Justification::centredRight, false);

    constexpr double sampleRate = 48000.0;
    // The gain given to each peak filter: minus fullCutDecibels, converted from decibels.
    const auto fullCut = juce::Decibels::decibelsToGain(-TWCorvaleAudioProcessor::fullCutDecibels);
    for (const auto centre : TWCorvaleAudioProcessor::bandCentres)
    {
        // Each band centre gets a peak filter with the processor's own Q and full cut, so the
        // legend follows those constants.
        const auto cut = juce::dsp::IIR::Coefficients<float>::makePeakFilter(
            sampleRate, centre, TWCorvaleAudioProcessor::cutQ, fullCut);
        juce::Path curve;
        // Half-unit steps across the plot; each x maps back to a frequency by inverting xFor.
        for (float x = plot.getX(); x <= plot.getRight(); x += 0.5f)
        {
            const auto hz = lowest * std::pow(highest / lowest, (x - plot.getX()) / plot.getWidth());
            // The filter's magnitude at that frequency, in decibels, sets the point's height.
            const auto db = juce::Decibels::gainToDecibels(
                static_cast<float>(cut->getMagnitudeForFrequency(hz, sampleRate)));
            const juce::Point<float> p(x, yFor(db));
            // The first step is exactly plot.getX(), so it starts the path and the later steps
            // join it.
            if (x == plot.getX())
                curve.startNewSubPath(p);
            else
                curve.lineTo(p);
        }
        g.setColour(amber.withAlpha(0.6f));
        g.strokePath(curve, juce::PathStrokeType(1.0f));
    }

    g.setColour(mutedInk);
    g.setFont(font(fonts.regular, 9.0f, 0.2f));
    g.drawText("EACH CUT AT 100", juce::Rectangle<float>(plot.getX(), plot.getY() - 18, plot.getWidth(), 10),
               juce::Justification::centredLeft, false);
    g.drawText("HZ", juce::Rectangle<float>(plot.getRight() - 30, plot.getBottom() + 15, 30, 10),
               juce::Justification::centredRight, false);
    g.drawText("DB", juce::Rectangle<float>(plot.getX() - 26, plot.getY() - 3, 21, 10),
               juce::Justification::centredRight, false);
}
} // namespace

juce::Image paintSkin(const SkinFonts& fonts, int scale)
{
    // Cleared to transparent and sized 700 x 400 times scale: a scale of 2 gives 1400 x 800.
    juce::Image image(juce::Image::ARGB, faceWidth * scale, faceHeight * scale, true);
    juce::Graphics g(image);
    // Every painter works in 700 x 400 units, and this transform maps them to pixels.
    g.addTransform(juce::AffineTransform::scale(float(scale)));
    // The call order is the stacking order: each layer paints over those before it.
    paintBackground(g);
    paintHeader(g, fonts);
    paintBody(g);
    paintGuide(g);
    paintControls(g, fonts);
    paintBandDiagram(g, fonts);
    addGrain(image);
    return image;
}
