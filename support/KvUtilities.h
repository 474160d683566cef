#pragma once
// The library's general utility unit. It contributes nothing that the menu components use;
// it is kept so that programs including it keep building.
