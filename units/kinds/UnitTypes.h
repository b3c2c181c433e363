#pragma once
// How the whole game classifies units and objects.

// The owner class of a unit on this client (a value, not a flag).
enum class UnitOwner : int {
    Player = 0,  // the local player's unit
    Enemy = 1,   // a unit of another human player
    Null = 2,    // no owner class
    Bot = 3,
};

// Kind of a unit, weapon module, resource or building; the weapon values select module
// configurations and loot models.
enum class ObjectType : int {
    FlyUnit = 1,
    TankUnit = 2,
    CarUnit = 3,
    CharacterUnit = 4,
    Laser = 100,
    AirMissiles = 101,
    EmmiExplosion = 102,
    MachineGun = 103,
    MicrowaveGun = 104,
    Shield = 105,
    Healing = 106,
    Miner = 107,
    TeslaCoil = 108,
    Mortar = 109,
    Teleport = 110,
    Cannon = 111,
    SniperRifle = 112,
    Shotgun = 113,
    RocketLauncher = 114,
    Rifle = 115,
    Uzi = 116,
    BlackResource = 200,
    BlueResource = 201,
    Storage = 300,
    Tower = 301,
    Null = 302,
};
