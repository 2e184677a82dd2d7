#pragma once

// Registers the career's components and records with the field registry, so that scene files
// can set their fields by name. Safe to call more than once.
void RegisterCareerTypes();
