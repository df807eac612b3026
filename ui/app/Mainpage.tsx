import ovIcon from "../../icons/ovIcon.png";

export function Mainpage() {
  return (
    <main className="flex h-full flex-col items-center justify-center gap-4">
      <img src={ovIcon} alt="" className="h-32 w-32" />
      <h1 className="text-3xl font-semibold">ombrelvistan</h1>
    </main>
  );
}
