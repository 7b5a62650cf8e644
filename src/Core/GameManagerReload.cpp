/*
 * Swaps a stage in its slot and repoints currentStage when the replaced stage was the current one.
 */
#include "Core/GameManager.h"

// Scripts swapped in while the game runs (a designer's live reload).

bool GameManager::IsStagePlayed(size_t index) const {
    return index < loadedStages.size() && loadedStages[index].get() == currentStage && stageRunning;
}

void GameManager::ReplaceStage(size_t index, std::unique_ptr<Stage> stage) {
    if (index >= loadedStages.size() || !stage) return;
    // Compared before the move, which leaves the slot empty.
    const bool current = loadedStages[index].get() == currentStage;
    replacedStages.push_back(std::move(loadedStages[index]));
    loadedStages[index] = std::move(stage);
    if (current) currentStage = loadedStages[index].get();
}
