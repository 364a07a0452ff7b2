#pragma once
// A dot-matrix message sign: a board of `columns` x `rows` lamps that shows a text in a 5 x 7
// dot font (letters show in capitals). A text that fits is centred; a longer one scrolls in from
// the right at `scrollSpeed` columns per second of game time and repeats. The board is drawn on a
// quad of `boardSize` metres facing -z (a MeshRenderer on the same object, added if missing). A
// new text shows from the frame it is set in.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"
#include "engine/render/Texture.h"
#include "engine/scene/Behaviour.h"

namespace engine {

class MessageSign : public Behaviour {
  RIDGERUN_COMPONENT(MessageSign, Behaviour)

public:
  std::string text;
  int columns = 40;  ///< lamps across, >= 1
  int rows = 7;      ///< lamps down, >= 1 (7 shows whole letters)
  Color litColor{1.f, 0.55f, 0.1f, 1.f};
  Color unlitColor{0.14f, 0.09f, 0.06f, 1.f};
  Color boardColor{0.03f, 0.03f, 0.03f, 1.f};
  float scrollSpeed = 10.f;      ///< columns per second when the text is too long
  Vector2 boardSize{3.f, 0.6f};  ///< metres, for the quad added when there is none

  static void Reflect(TypeBuilder<MessageSign>& t);

  void SetText(std::string value);
  /// SetText for bindings.
  void SetTextOperation(std::string value) { SetText(std::move(value)); }
  const std::string& Text() const { return text; }
  /// Whether the lamp at a column (0 = left) and row (0 = top) is lit now.
  bool DotLit(int column, int row) const;
  /// Number of lit lamps now.
  int LitCount() const;
  /// Width of the text in lamp columns (5 per letter and 1 between letters).
  int TextColumns() const;
  /// The board's picture (changed every frame the lamps change; painted when drawn or read).
  const std::shared_ptr<Texture>& BoardTexture() const { return m_texture; }

  /// The 5 x 7 dot pattern of a character: bit 4 of each row is the left column.
  static const uint8_t* Glyph(char c);

protected:
  void Awake() override;
  void LateUpdate() override;

private:
  void Redraw();
  // Whether a lamp is lit for `text` scrolled by `scrolled` columns on a cols x rws board.
  static bool DotLitAt(const std::string& text, int scrolled, int cols, int rws, int column, int row);
  std::shared_ptr<Texture> m_texture;
  Ref<Component> m_ownBoard;  // the quad the sign added, resized when boardSize changes
  Vector2 m_boardBuilt{0.f, 0.f};
  std::string m_shownText;
  float m_scroll = 0.f;
  int m_shownOffset = -1;
};

}  // namespace engine
