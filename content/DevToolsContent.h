#pragma once
// The game's templates and objects for the tools the developer tools' window adds.
namespace content {

// Called by RegisterAll.
void RegisterDeveloperToolContent();

}  // namespace content
