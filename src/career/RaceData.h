#pragma once
// One career level of the season screen. A level button uses only `opponents`: every career
// level is raced as a one-lap circuit whatever the other two say.

enum class TypeOfRace { Circuit = 0, LapKnockout = 1, Elimination = 2 };

struct RaceData {
    using IsRecord = void;

    TypeOfRace typeOfRace = TypeOfRace::Circuit;
    int laps = 0;
    int opponents = 0;
};
