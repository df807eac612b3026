// The project database's tables, created in this order by every create and
// open. A table that exists already is left as it is, whatever its columns.

export const tableNames = [
  "Categories",
  "Fields",
  "Cards",
  "FieldValues",
  "Layouts",
  "Elements",
  "Files",
  "Settings",
] as const;

export const createTables: readonly string[] = [
  `CREATE TABLE IF NOT EXISTS Categories (
    id TEXT PRIMARY KEY,
    layoutFrontsideId TEXT,
    layoutBacksideId TEXT,
    parentCategoryId TEXT,
    abstract BOOLEAN NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    description TEXT,
    choices TEXT
  )`,
  `CREATE TABLE IF NOT EXISTS Fields (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    categoryId TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('text', 'image', 'color', 'number', 'choice')),
    name TEXT NOT NULL,
    description TEXT,
    FOREIGN KEY (categoryId) REFERENCES Categories (id) ON DELETE CASCADE
  )`,
  `CREATE TABLE IF NOT EXISTS Cards (
    id TEXT PRIMARY KEY,
    categoryId TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    FOREIGN KEY (categoryId) REFERENCES Categories (id) ON DELETE CASCADE
  )`,
  `CREATE TABLE IF NOT EXISTS FieldValues (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cardId TEXT NOT NULL,
    name TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('text', 'image', 'color', 'number', 'choice')),
    textValue TEXT,
    imageId TEXT,
    imageFilename TEXT,
    colorValue TEXT,
    numberValue REAL,
    chosen TEXT,
    FOREIGN KEY (cardId) REFERENCES Cards (id) ON DELETE CASCADE
  )`,
  `CREATE TABLE IF NOT EXISTS Layouts (
    id TEXT PRIMARY KEY,
    height REAL NOT NULL,
    width REAL NOT NULL,
    margin REAL NOT NULL,
    cornerRoundness REAL NOT NULL,
    bgColor TEXT NOT NULL,
    description TEXT
  )`,
  `CREATE TABLE IF NOT EXISTS Elements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    elementId TEXT NOT NULL,
    layoutId TEXT NOT NULL,
    layer INTEGER,
    type TEXT NOT NULL CHECK (type IN ('text', 'image', 'color', 'border', 'choice')),
    inherited BOOLEAN NOT NULL DEFAULT 0,
    overwritten BOOLEAN NOT NULL DEFAULT 0,
    locked BOOLEAN NOT NULL DEFAULT 0,
    angle REAL NOT NULL CHECK (angle >= 0.0 AND angle < 360.0),
    x REAL NOT NULL,
    y REAL NOT NULL,
    width REAL NOT NULL,
    height REAL NOT NULL,
    static BOOLEAN NOT NULL DEFAULT 0,
    fieldName TEXT,
    staticValue TEXT,
    font TEXT,
    fontColor TEXT,
    fontSize TEXT,
    justification TEXT,
    spacing REAL,
    imageId TEXT,
    imageFileName TEXT,
    borderThickness REAL,
    borderColor TEXT,
    FOREIGN KEY (layoutId) REFERENCES Layouts (id) ON DELETE CASCADE
  )`,
  `CREATE TABLE IF NOT EXISTS Files (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    data BLOB NOT NULL
  )`,
  `CREATE TABLE IF NOT EXISTS Settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
  )`,
];
