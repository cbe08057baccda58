// Checking the project's references to clips, pictures and animations.
#pragma once

void validateProjectReferences();
