/*
 * Shows and hides the overlay by switching its game object's active state.
 */
#include "shell/DataLoaderDialogController.h"

void DataLoaderDialogController::Show() {
    gameObject()->SetActive(true);
}

void DataLoaderDialogController::Hide() {
    if (gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
}
