ending 303 normal scene 3 about "엔딩: 반쪽짜리 진실" after 107 needs 10711

@music SORROW
@bg STUDIO
@effect fade-in
오전 6시. 등대산 쪽에서 둔탁한 굉음이 들려왔다.
대호 (7, stand): 증거도 없이 사람을 범인으로 몰다니. 법적 대응을 각오하게.
지호 (13, stand): 감금 혐의로는 조사하겠습니다. 하지만 20년 전 일은…….
@sound metal_creak
@vibrate
@effect shake
창밖으로 송신탑이 천천히 무너져 내렸다.
미래 (11, stand): 엄마의 마지막 장소가…….
연화 (11): 미안해요, 미래 씨. 내가 일지를 챙겼더라면.
미래 (12, stand): 아니에요. 저를 찾아 줬잖아요. 지금은 그걸로 충분해요.
@effect fade-out
진실의 절반은 잔해 아래 묻혔다. 하지만 나머지 절반은 아직 우리 손에 남아 있었다.
