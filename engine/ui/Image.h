/*
 * Declares the two picture graphics and the settings their meshes are made from. Setters that
 * change a value call SetVerticesDirty(), which is what makes the mesh kept by Graphic out of
 * date. Image also answers layout queries with its sprite's native size, while RawImage takes no
 * part as a layout element.
 */
#pragma once
// Pictures: Image draws a sprite (or a plain rectangle without one), simple or filled;
// RawImage draws a whole texture, such as a downloaded avatar.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    // Left and Right have swapped numbers compared with Origin180. The origin is kept when the
    // fill method changes, so 1 means left for a half turn but right for a full one.
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    // Editing the Sprite object in place passes through no setter here; call SetVerticesDirty()
    // afterwards or the kept mesh stays as it was.
    void SetSprite(std::shared_ptr<Sprite> sprite) {
        if (detail::Assign(_sprite, std::move(sprite))) SetVerticesDirty();
    }
    Type type() const { return _type; }
    void SetType(Type t) {
        if (detail::Assign(_type, t)) SetVerticesDirty();
    }
    FillMethod fillMethod() const { return _fillMethod; }
    // Like the amount, direction and origin, the method has an effect only while the type is
    // Filled.
    void SetFillMethod(FillMethod m) {
        if (detail::Assign(_fillMethod, m)) SetVerticesDirty();
    }
    // 0..1; values outside are clamped.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v);
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool v) {
        if (detail::Assign(_fillClockwise, v)) SetVerticesDirty();
    }
    int fillOrigin() const { return _fillOrigin; }
    // Stored as a plain int because its meaning depends on the method, and without a range check:
    // AddFilled() maps it to a valid case.
    void SetFillOrigin(int origin) {
        if (detail::Assign(_fillOrigin, origin)) SetVerticesDirty();
    }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v) {
        if (detail::Assign(_preserveAspect, v)) SetVerticesDirty();
    }

    // The sprite's size in canvas units (its pixel rect at the reference 100 pixels per unit).
    Vector2 nativeSize() const;
    void SetNativeSize() override;

    void OnPopulateMesh(std::vector<UIVertex>& vertices) const override;
    const Texture2D* mainTexture() const override;

    // Zero without a sprite. A LayoutElement on the same object starts at priority 1, above the 0
    // used here, so a width set there wins.
    float preferredWidth() const override { return nativeSize().x; }
    float preferredHeight() const override { return nativeSize().y; }

private:
    Rect DrawingRect() const;
    void AddFilled(std::vector<UIVertex>& vertices, const Rect& r, Vector2 uvMin, Vector2 uvMax, Color32 color) const;

    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    int _fillOrigin = 0;
    bool _preserveAspect = false;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture2D> t) {
        if (detail::Assign(_texture, std::move(t))) SetVerticesDirty();
    }
    // The part of the texture shown, normalised, bottom-left origin.
    const Rect& uvRect() const { return _uvRect; }
    void SetUvRect(const Rect& r) {
        if (detail::Assign(_uvRect, r)) SetVerticesDirty();
    }

    void SetNativeSize() override;
    void OnPopulateMesh(std::vector<UIVertex>& vertices) const override;
    // The pointer is borrowed; _texture keeps the object alive until another texture is set or
    // this component goes away.
    const Texture2D* mainTexture() const override { return _texture.get(); }

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine::ui
