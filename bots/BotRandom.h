#pragma once
// Every draw the bots make goes through this one source, in the order the steps make them, so
// a test can script them. By default it is the engine's shared random source.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "engine/math/Vector2.h"

class IBotRandom {
public:
    virtual ~IBotRandom() = default;
    // [0, 1], both ends included.
    virtual float value() = 0;
    // [min, max): the upper bound is left out; min when max <= min.
    virtual int Range(int min, int max) = 0;
    // Between the bounds, both included, in either order.
    virtual float Range(float min, float max) = 0;
    virtual engine::Vector2 insideUnitCircle() = 0;
};

class EngineBotRandom : public IBotRandom {
public:
    float value() override { return engine::Random::value(); }
    int Range(int min, int max) override { return engine::Random::Range(min, max); }
    float Range(float min, float max) override { return engine::Random::Range(min, max); }
    engine::Vector2 insideUnitCircle() override { return engine::Random::insideUnitCircle(); }
};

struct BotRandom {
    std::shared_ptr<IBotRandom> Source = std::make_shared<EngineBotRandom>();

    static IBotRandom& Current() { return *engine::Engine::Current().SingletonSlot<BotRandom>().Source; }
    static void Set(std::shared_ptr<IBotRandom> source) {
        engine::Engine::Current().SingletonSlot<BotRandom>().Source =
            source ? std::move(source) : std::make_shared<EngineBotRandom>();
    }
    // A uniform draw from a tuning range (x lower, y upper bound).
    static float Draw(const engine::Vector2& range) { return Current().Range(range.x, range.y); }
};
