/*
 * Shows text on a grid of lamps by painting a texture for a mesh quad. LateUpdate advances the
 * scroll and calls Redraw when the text or the whole-column offset has changed; Redraw records
 * what is shown and queues the painting. DotLitAt alone decides whether a lamp is lit, and it
 * serves both the queries and the painter, so the two agree for the same text, offset and board
 * size. The queries read the live fields, while the queued painter works from copies.
 */
#include "engine/ui/MessageSign.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {

// A 40 x 7 board therefore needs a texture of 320 x 56 pixels.
constexpr int kDot = 8;  // texture pixels per lamp

// Rows run from top to bottom and use the low five bits. The first row of 'L', 0x10, lights just
// the leftmost lamp.
struct GlyphRow {
  char c;
  uint8_t rows[7];
};

// A classic 5 x 7 lamp font; lower case shows as capitals.
constexpr GlyphRow kFont[] = {
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {',', {0, 0, 0, 0, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0, 0x04}},
    {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {'\'', {0x0C, 0x04, 0x08, 0, 0, 0, 0}},
    {'"', {0x0A, 0x0A, 0x0A, 0, 0, 0, 0}},
    {'/', {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0}},
    {'+', {0, 0x04, 0x04, 0x1F, 0x04, 0x04, 0}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'=', {0, 0, 0x1F, 0, 0x1F, 0, 0}},
    {'_', {0, 0, 0, 0, 0, 0, 0x1F}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

}  // namespace

void MessageSign::Reflect(TypeBuilder<MessageSign>& t) {
  t.Field("text", &MessageSign::text);
  t.Field("columns", &MessageSign::columns);
  t.Field("rows", &MessageSign::rows);
  t.Field("litColor", &MessageSign::litColor);
  t.Field("unlitColor", &MessageSign::unlitColor);
  t.Field("boardColor", &MessageSign::boardColor);
  t.Field("scrollSpeed", &MessageSign::scrollSpeed);
  t.Field("boardSize", &MessageSign::boardSize);
  t.Operation("SetText", &MessageSign::SetTextOperation);
}

RIDGERUN_DEFINE_COMPONENT(MessageSign)

const uint8_t* MessageSign::Glyph(char c) {
  // The cast matters because toupper is undefined for negative values other than EOF, which a
  // plain char above 127 can be.
  const char up = char(std::toupper(static_cast<unsigned char>(c)));
  for (const GlyphRow& g : kFont)
    if (g.c == up) return g.rows;
  // Relies on the space staying first in kFont. Text is handled byte by byte, so a character of
  // several UTF-8 bytes leaves one blank cell per byte.
  return kFont[0].rows;  // unknown characters show as a gap
}

void MessageSign::SetText(std::string value) {
  // Setting the same text again leaves the scroll where it is, so a caller may repeat the call
  // every frame without restarting the message. A new text starts over, and LateUpdate does the
  // redraw.
  if (value == text) return;
  text = std::move(value);
  m_scroll = 0.f;
}

// Each letter takes six columns, less the gap after the last one: "HELLO" is 5 x 6 - 1 = 29
// columns wide.
int MessageSign::TextColumns() const { return text.empty() ? 0 : int(text.size()) * 6 - 1; }

bool MessageSign::DotLit(int column, int row) const {
  // Takes the same floor of the scroll and the same minimum board size as Redraw, so that the
  // answer matches the painted picture.
  return DotLitAt(text, int(std::floor(m_scroll)), std::max(columns, 1), std::max(rows, 1), column, row);
}

bool MessageSign::DotLitAt(const std::string& text, int scrolled, int cols, int rws, int column, int row) {
  if (column < 0 || row < 0 || column >= cols || row >= rws) return false;
  const int width = text.empty() ? 0 : int(text.size()) * 6 - 1;
  // An empty text lights nothing, and leaving here also keeps the letter lookup below from
  // indexing an empty string.
  if (width == 0) return false;
  int x;
  if (width <= cols) {
    // Centres the text, with an odd spare column going to the right: 29 columns on a 40-lamp board
    // start at lamp (40 - 29) / 2 = 5.
    x = column - (cols - width) / 2;
  } else {
    // The text enters from the right edge and leaves at the left, then comes round again.
    const int cycle = width + cols;
    // With a 59-column text on 40 lamps the cycle is 99. Offset 0 is blank, offset 1 puts text
    // column 0 on lamp 39, and offset 98 leaves text column 58 on lamp 0 before the cycle
    // restarts.
    const int offset = scrolled % cycle;
    x = column + offset - cols;
  }
  // Centres the seven glyph rows. Nine lamp rows leave one dark above and below; five rows give y
  // = row + 1, cutting off the top and bottom of each letter.
  const int y = row - (rws - 7) / 2;
  if (x < 0 || x >= width || y < 0 || y >= 7) return false;
  const int letter = x / 6, within = x % 6;
  if (within == 5) return false;  // the gap between letters
  // Column 0 of a letter is bit 4 and column 4 is bit 0, hence the reversed shift.
  return (Glyph(text[size_t(letter)])[y] >> (4 - within)) & 1;
}

int MessageSign::LitCount() const {
  int n = 0;
  // Counts from the current text and scroll instead of reading pixels, so it does not cause the
  // picture to be painted.
  for (int r = 0; r < std::max(rows, 1); ++r)
    for (int c = 0; c < std::max(columns, 1); ++c) n += DotLit(c, r) ? 1 : 0;
  return n;
}

void MessageSign::Awake() {
  m_texture = std::make_shared<Texture>(std::max(columns, 1) * kDot, std::max(rows, 1) * kDot, boardColor);
  m_texture->name = "MessageSign";
  m_texture->wrap = Texture::Wrap::Clamp;
  MeshRenderer* r = GetGameObject().GetComponent<MeshRenderer>();
  // A renderer already on the object keeps its own shape and size. m_ownBoard is set just for one
  // added here, and that is what lets LateUpdate resize it later.
  if (!r) {
    r = &GetGameObject().AddComponent<MeshRenderer>();
    r->shape = MeshShape::Quad;
    r->size = {boardSize.x, boardSize.y, 1.f};
    r->castShadows = false;
    m_ownBoard = r;
    m_boardBuilt = boardSize;
  }
  if (Material* m = r->GetMaterial(0)) {
    // Unlit with a white base colour, so the lamps show the texture's colours whatever the scene
    // lighting.
    m->shader = ShaderKind::Unlit;
    m->SetColor(Color::White());
    m->SetMainTexture(m_texture);
  }
  // Must follow the creation of the texture, since Redraw paints nothing without one.
  Redraw();
}

void MessageSign::LateUpdate() {
  // The size is compared with the one last built, so the mesh is rebuilt on a change and not every
  // frame.
  if (auto* board = static_cast<MeshRenderer*>(m_ownBoard.Get()); board && !(boardSize == m_boardBuilt)) {
    board->size = {boardSize.x, boardSize.y, 1.f};
    board->RebuildShape();
    m_boardBuilt = boardSize;
  }
  // Text that fits does not advance the scroll. A negative speed counts as 0, which keeps the
  // offset from running backwards below zero, where the remainder in DotLitAt would be negative.
  if (TextColumns() > std::max(columns, 1)) m_scroll += std::max(scrollSpeed, 0.f) * Time::DeltaTime();
  const int offset = int(std::floor(m_scroll));
  // Fractions of a column do not trigger a repaint: at 10 columns per second and 60 frames per
  // second, about one frame in six redraws.
  if (m_shownText != text || offset != m_shownOffset) Redraw();
}

void MessageSign::Redraw() {
  // Recorded before the texture check, so LateUpdate does not ask again for the same state.
  m_shownText = text;
  m_shownOffset = int(std::floor(m_scroll));
  if (!m_texture) return;
  const int cols = std::max(columns, 1), rws = std::max(rows, 1);
  if (m_texture->Width() != cols * kDot || m_texture->Height() != rws * kDot) {
    // The new texture is assigned into the existing object, so the material and other holders of
    // the pointer see the resized board. The assignment replaces the wrap mode and name too, so
    // both are saved and put back.
    const Texture::Wrap wrap = m_texture->wrap;
    const std::string name = m_texture->name;
    *m_texture = Texture(cols * kDot, rws * kDot, boardColor);
    m_texture->wrap = wrap;
    m_texture->name = name;
  }
  // Painted when the board is next drawn (or its pixels read): a scrolling sign off screen, or in
  // a run without a screen, costs nothing per frame.
  m_texture->PaintLater([text = text, scrolled = m_shownOffset, cols, rws, lit = litColor, unlit = unlitColor,
                         board = boardColor](Texture& texture) {
    // One lamp of each kind, stamped where it goes.
    std::vector<Color> litLamp(kDot * kDot), unlitLamp(kDot * kDot);
    // The radius is 3.04 pixels round a centre at 3.5, between the two middle pixels of the 8 x 8
    // cell.
    const float radius = kDot * 0.38f, centre = (kDot - 1) * 0.5f;
    for (int y = 0; y < kDot; ++y)
      for (int x = 0; x < kDot; ++x) {
        const float d = std::hypot(x - centre, y - centre);
        // Softens the rim over one pixel. Pixel (3, 3) lies 0.71 from the centre and is fully
        // covered, (1, 2) lies 2.92 away and gets about 0.62, and the corner at 4.95 keeps the
        // board colour.
        const float cover = Mathf::Clamp01(radius + 0.5f - d);
        litLamp[static_cast<size_t>(y) * kDot + static_cast<size_t>(x)] = Color::Lerp(board, lit, cover);
        unlitLamp[static_cast<size_t>(y) * kDot + static_cast<size_t>(x)] = Color::Lerp(board, unlit, cover);
      }
    for (int r = 0; r < rws; ++r)
      for (int c = 0; c < cols; ++c) {
        const std::vector<Color>& lamp = DotLitAt(text, scrolled, cols, rws, c, r) ? litLamp : unlitLamp;
        for (int y = 0; y < kDot; ++y)
          for (int x = 0; x < kDot; ++x)
            texture.SetPixel(c * kDot + x, r * kDot + y, lamp[static_cast<size_t>(y) * kDot + static_cast<size_t>(x)]);
      }
  });
}

}  // namespace engine
