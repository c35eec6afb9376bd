/*
 * Files each texture or offset set by property name either into a field of its own, for the main
 * texture, or into a map, and turns the fields into JSON. Setters and getters make the same
 * comparison with kMainTexture, so a value is read back from where it was written. The texture
 * pointers are plain ones that nothing here deletes, so a texture must outlive its use by a
 * material.
 */
#include "engine/render/material.hpp"

#include "engine/core/field_json.hpp"
#include "engine/core/meta.hpp"

namespace kb {

void Texture::setSize(int w, int h) {
    width_ = w < 0 ? 0 : w;
    height_ = h < 0 ? 0 : h;
}

nlohmann::json Texture::state() const {
    nlohmann::json j = assetState(*this);
    j["file"] = file_;
    j["color"] = vecToJson(&color_.x, 4);
    j["width"] = width_;
    j["height"] = height_;
    return j;
}

void Material::setTexture(const std::string& property, Texture* t) {
    if (property == kMainTexture) {
        mainTexture_ = t;
    } else if (t) {
        textures_[property] = t;
    } else {
        // Null is erased rather than stored, which state() relies on: it calls name() on the map's
        // entries without a check.
        textures_.erase(property);
    }
}

Texture* Material::getTexture(const std::string& property) const {
    if (property == kMainTexture) return mainTexture_;
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::setTextureOffset(const std::string& property, const glm::vec2& o) {
    if (property == kMainTexture)
        mainOffset_ = o;
    else
        offsets_[property] = o;
}

glm::vec2 Material::textureOffset(const std::string& property) const {
    if (property == kMainTexture) return mainOffset_;
    // find() rather than [] keeps the lookup const, so asking for an unset offset adds no entry.
    auto it = offsets_.find(property);
    return it == offsets_.end() ? glm::vec2(0) : it->second;
}

nlohmann::json Material::state() const {
    nlohmann::json textures = nlohmann::json::object();
    for (const auto& [name, t] : textures_) textures[name] = t->name();
    nlohmann::json j = {{"mainTexture", assetJson(mainTexture_)},
                        {"textures", textures},
                        {"offset", vecToJson(&mainOffset_.x, 2)},
                        {"color", vecToJson(&color_.x, 4)}};
    if (tile_ != glm::vec2(0)) j["tile"] = vecToJson(&tile_.x, 2);
    if (hasPanes()) {
        j["panes"] = vecToJson(&panes_.x, 4);
        j["paneColor"] = vecToJson(&paneColor_.x, 4);
    }
    return j;
}

}  // namespace kb
